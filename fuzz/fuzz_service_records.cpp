// Service replies: every record reader on the decoded JSON (a broken reply must end as
// JrpcError, never a crash), plus the date-time parser and the kept plan text.
#include "models/banner.h"
#include "models/coupon_check.h"
#include "models/device.h"
#include "models/help_info.h"
#include "models/iso_date_time.h"
#include "models/jrpc_error.h"
#include "models/node_access.h"
#include "models/node_group.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/plan.h"
#include "models/plan_comparison.h"
#include "models/record_reader.h"
#include "models/redeem_result.h"
#include "models/service_config.h"
#include "models/session.h"
#include "models/share_info.h"
#include "models/support_info.h"
#include "models/ticket.h"
#include "models/update_offer.h"
#include "models/user_plan.h"
#include "models/user_profile.h"
#include "models/website.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace ravo::models;

namespace {

// Runs one reader and accepts JrpcError as a proper refusal. Any other exception passes through
// and ends the fuzz run as a finding.
template<class Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const ravo::JrpcError &) {
    }
}

// Tries the value as one record and as a list of records, where each item also gets its path. The
// two attempts are guarded separately, so a refusal of the first doesn't skip the second.
template<class Record>
void readAll(const QJsonValue &value)
{
    tryRead([&] { Record::fromJson(value); });
    tryRead([&] {
        RecordReader::listOf(value, QStringLiteral("list"),
                             [](const QJsonValue &item, const QString &path) { return Record::fromJson(item, path); });
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromUtf8(bytes);
    // This and the stored plan run outside tryRead: they may not throw at all, not even JrpcError.
    // A plan that could be read is written out and read again.
    parseIsoDateTime(text);
    if (const auto plan = UserPlan::fromStorage(text))
        UserPlan::fromStorage(plan->toString());

    // The brackets let a bare value through as well, since a JSON document may be required to
    // start with an array or object: the bytes 12 become [12] and give the number 12. Text that
    // doesn't parse yields an empty array, whose at(0) is an undefined value, so the readers meet
    // that case too.
    const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + bytes + "]").array().at(0);
    readAll<NodeGroup>(value);
    readAll<Plan>(value);
    readAll<UserPlan>(value);
    readAll<Order>(value);
    readAll<Coupon>(value);
    readAll<Ticket>(value);
    readAll<TicketResp>(value);
    readAll<Device>(value);
    readAll<Website>(value);
    readAll<HelpInfo>(value);
    readAll<Banner>(value);
    readAll<Session>(value);
    readAll<UserProfile>(value);
    readAll<RedeemResult>(value);
    readAll<NodeAccess>(value);
    readAll<Payment>(value);
    readAll<CouponCheck>(value);
    readAll<ShareInfo>(value);
    readAll<UpdateOffer>(value);
    readAll<ServiceConfig>(value);
    readAll<SupportInfo>(value);
    // These are tried on the single value only, each under its own guard so that one refusal
    // doesn't hide the next reader.
    tryRead([&] { Node::fromJson(value); });
    tryRead([&] { Ticket::fromDetail(value); });
    tryRead([&] { readPlanComparison(value); });
    return 0;
}
