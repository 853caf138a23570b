#pragma once
// Opens an alert dialog without waiting for it to close (its actions do the work).
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

inline void openAlert(QString text, AppAlertDialog::Options options)
{
    auto shown = [](QString text, AppAlertDialog::Options options) -> QCoro::Task<> {
        co_await AppAlertDialog::show(std::move(text), std::move(options));
    };
    spawn(shown(std::move(text), std::move(options)), QStringLiteral("alert dialog"));
}

} // namespace ravo
