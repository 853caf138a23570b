#pragma once
// The desktop's preference as its palette shows it: a dark window colour means dark. The
// platform (macOS, Windows, most Linux styles) changes the palette with the system's theme.
#include "util/app_api.h"
#include "platform/facilities.h"

namespace ravo {

class RAVO_APP_API PaletteColorScheme final : public DesktopColorScheme
{
    Q_OBJECT
public:
    explicit PaletteColorScheme(QObject *parent = nullptr);
    std::optional<bool> prefersDark() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_dark;
};

} // namespace ravo
