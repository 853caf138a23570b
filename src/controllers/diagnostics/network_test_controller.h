#pragma once
// Behind the network test screen (/network_test): the test itself, the line naming the
// current node, what the status and the button say and do. Leaving the screen while the
// test runs cancels it first; so does closing the controller.
#include "core/navigator.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace ravo {

class NetworkTest;

class NetworkTestController : public QObject, public RegistryHooks, public BackInterceptor
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /network_test route")
    Q_MOC_INCLUDE("controllers/diagnostics/network_test.h")
    Q_PROPERTY(ravo::NetworkTest *test READ test CONSTANT)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString nodeLine READ nodeLine NOTIFY nodeChanged)
    Q_PROPERTY(bool hasNode READ hasNode NOTIFY nodeChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY buttonChanged)
    // While cancelling the button shows a loading animation instead of a label.
    Q_PROPERTY(bool buttonBusy READ buttonBusy NOTIFY buttonChanged)
public:
    // `test` defaults to one on the home frame's test addresses (or the build's).
    explicit NetworkTestController(Registry &registry, std::shared_ptr<NetworkTest> test = {},
                                   QObject *parent = nullptr);
    ~NetworkTestController() override;


    void onClose() override;
    bool interceptBack() override;

    NetworkTest *test() const { return m_test.get(); }
    bool isRunning() const;
    QString stateText() const;
    QString nodeLine() const;
    // A real node is chosen (not the placeholder).
    bool hasNode() const;
    QString buttonText() const;
    bool buttonBusy() const;

    QCoro::Task<> startTest();
    QCoro::Task<> cancelTest();
    // The button: chooses a node, starts, cancels or starts again, as its label says.
    Q_INVOKABLE void press();

signals:
    void stateChanged();
    void nodeChanged();
    void buttonChanged();

private:
    QCoro::Task<> cancelThenClose();
    QCoro::Task<> cancelForQuit();

    Registry &m_registry;
    std::shared_ptr<NetworkTest> m_test;
};

} // namespace ravo
