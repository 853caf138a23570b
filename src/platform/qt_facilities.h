#pragma once
// The facilities as Qt and the desktop provide them.
#include "util/app_api.h"
#include "platform/facilities.h"

namespace ravo {

class RAVO_APP_API QtDeviceInfo final : public DeviceInfo
{
    Q_OBJECT
public:
    // sysRoot lets tests point at a fake /sys and /etc.
    explicit QtDeviceInfo(QString sysRoot = QStringLiteral("/"), QObject *parent = nullptr);
    QCoro::Task<DeviceDetails> read() override;

private:
    QString m_root;
};

class RAVO_APP_API QtPackageInfo final : public PackageInfo
{
    Q_OBJECT
public:
    using PackageInfo::PackageInfo;
    QCoro::Task<PackageDetails> read() override;
};

class RAVO_APP_API QtStandardFolders final : public StandardFolders
{
    Q_OBJECT
public:
    using StandardFolders::StandardFolders;
    QString applicationSupport() const override;
    QString temporary() const override;
    QString preferencesFile() const override;
};

class RAVO_APP_API QtUrlLauncher final : public UrlLauncher
{
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;
};

class RAVO_APP_API QtClipboard final : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;
    void setText(const QString &text) override;
    QString text() const override;
};

// Where the desktop has no share sheet (Linux): the text goes to the clipboard, and the
// user is told so.
class RAVO_APP_API ClipboardShareSheet final : public ShareSheet
{
    Q_OBJECT
public:
    explicit ClipboardShareSheet(Clipboard &clipboard, QObject *parent = nullptr)
        : ShareSheet(parent), m_clipboard(clipboard)
    {
    }
    void share(const QString &text, const QRectF &anchor) override;

private:
    Clipboard &m_clipboard;
};

} // namespace ravo
