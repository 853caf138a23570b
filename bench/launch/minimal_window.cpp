// The launch benchmark's peer: the least a Qt Quick program shows (one rectangle, one text),
// with the same Qt, platform and scene-graph backend as the app.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 420; height: 760; visible: true
            Rectangle {
                anchors.fill: parent
                color: "#fdf8fd"
                Text { anchors.centerIn: parent; text: "RavoVPN" }
            }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
