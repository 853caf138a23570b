#include "models/redeem_result.h"

#include "models/record_reader.h"

namespace ravo::models {

RedeemResult RedeemResult::fromJson(const QJsonValue &value, const QString &path)
{
    // a bare success without an object is as good as an empty one
    if (value.isNull() || value.isUndefined())
        return {};
    const RecordReader in(value, path);
    return {in.optionalText(u"success_msg"), in.optionalText(u"uri")};
}

} // namespace ravo::models
