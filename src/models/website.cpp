/*
 * Copies a site's JSON members into a Website through one RecordReader; the node list is read item
 * by item as 64-bit integers, the element type of m_nodes.
 */
#include "models/website.h"

#include "models/record_reader.h"

namespace ravo::models {

Website Website::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Website site;
    site.m_name = in.text(u"name");
    site.m_nodes = in.list(u"nodes", RecordReader::integerItem<qint64>);
    site.m_imageUri = in.text(u"imageUri");
    site.m_uri = in.text(u"uri");
    in.integer<qint64>(u"id"); // not kept, but part of every site
    return site;
}

} // namespace ravo::models
