/*
 * Opens and closes the wait dialog for LoadingDialog::show() and turns its failures into messages.
 * open() hands close() the model and the task that ends with the dialog; without a screen both
 * stay empty and the operation runs undisturbed.
 */
#include "services/loading_dialog.h"

#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "util/messenger.h"

namespace ravo {

LoadingDialog::Shown LoadingDialog::open(QString text)
{
    DialogHost *host = DialogHost::current();
    if (!host || !host->hasScreen())
        return {};
    auto *model = new LoadingDialogModel(std::move(text));
    return Shown{model, host->openDialog(std::nullopt, QStringLiteral("LoadingDialog"), model, false)};
}

QCoro::Task<> LoadingDialog::close(Shown dialog)
{
    if (!dialog.model)
        co_return;
    if (DialogHost *host = DialogHost::current()) {
        host->closeDialog(dialog.model, {});
        // The model must outlive the dialog that shows it, so its end is awaited before the
        // release below.
        co_await std::move(*dialog.closed);
    }
    dialog.model->deleteLater();
}

bool LoadingDialog::report(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &) {
        Messenger::showServiceError();
        return true;
    } catch (const http::TransportError &) {
        Messenger::showNetworkError();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ravo
