#include "proxy/server/pac_script.h"

#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;

namespace {

QByteArray shippedTemplate()
{
    QFile file(QStringLiteral(RAVO_TOP_SOURCE_DIR "/assets/acls/gfwlist.pac"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const QString kProxy = QStringLiteral("SOCKS5 127.0.0.1:1080; SOCKS 127.0.0.1:1080");
const QString kDirect = QStringLiteral("DIRECT");

// Runs the rendered PAC file in a JavaScript engine, as a browser or the system would.
class PacEvaluator
{
public:
    explicit PacEvaluator(const QByteArray &script)
    {
        const QJSValue result = m_engine.evaluate(QString::fromUtf8(script));
        m_error = result.isError() ? result.toString() : QString();
    }
    QString error() const { return m_error; }
    QString decide(const QString &host)
    {
        QJSValue find = m_engine.globalObject().property("FindProxyForURL");
        return find.call({QStringLiteral("http://") + host + "/", host}).toString();
    }

private:
    QJSEngine m_engine;
    QString m_error;
};

} // namespace

TEST(RuleListText, KeepsQuotedDomainsOnly)
{
    EXPECT_EQ(ruleListText("\"a.com\",\n\"b.org\",\n"), "\"a.com\",\n\"b.org\",\n");
    EXPECT_EQ(ruleListText("\"a.com\",\r\n\"b.org\","), "\"a.com\",\n\"b.org\",\n");
    // Plain lines without quote-comma: the whole file counts as empty.
    EXPECT_EQ(ruleListText("a.com\nb.org\n"), "");
    EXPECT_EQ(ruleListText(""), "");
    // A line that could end the script string is left out; the others stay.
    EXPECT_EQ(ruleListText("\"a.com\",\n\"x\"];alert(1);//\",\n\"c d\",\n\"https://e.com/p?q=1\",\n"),
              "\"a.com\",\n\"https://e.com/p?q=1\",\n");
}

TEST(RenderPac, FillsEveryPortAndTheFirstOfEachList)
{
    const QByteArray pacTemplate = "a=${PORT};b=${PORT};d=[\"ddddd\"];p=[\"ppppp\"];d2=[\"ddddd\"];p2=[\"ppppp\"]";
    EXPECT_EQ(renderPac(pacTemplate, 12345, "\"x.com\",\n", ""),
              "a=12345;b=12345;d=[\"x.com\",\n];p=[];d2=[\"ddddd\"];p2=[\"ppppp\"]");
}

TEST(PacTemplate, HasItsPlaceholdersAndRunsInAScriptEngine)
{
    const QByteArray pacTemplate = shippedTemplate();
    ASSERT_FALSE(pacTemplate.isEmpty());
    EXPECT_EQ(pacTemplate.count("[\"ddddd\"]"), 1);
    EXPECT_EQ(pacTemplate.count("[\"ppppp\"]"), 1);
    EXPECT_GE(pacTemplate.count("${PORT}"), 1);

    PacEvaluator pac(renderPac(pacTemplate, 1080, "", ""));
    ASSERT_TRUE(pac.error().isEmpty()) << pac.error().toStdString();
    EXPECT_EQ(pac.decide("www.google.com"), kProxy);
}

TEST(PacTemplate, Decisions)
{
    const QByteArray direct = ruleListText("\"baidu-mirror.google.com\",\n\"both.example\",\n"
                                           "\"https://Intranet.Example:8443/login\",\n\"10.1.2.3\",\n");
    const QByteArray proxied = ruleListText("\"both.example\",\n\"myblog.example\",\n\"a.baidu-mirror.google.com\",\n"
                                            "\"constructor\",\n");
    PacEvaluator pac(renderPac(shippedTemplate(), 1080, direct, proxied));
    ASSERT_TRUE(pac.error().isEmpty()) << pac.error().toStdString();

    const struct
    {
        const char *host;
        const QString &expected;
    } cases[] = {
        // Built-in foreign domains and every host below them go through the tunnel.
        {"google.com", kProxy},
        {"www.google.com", kProxy},
        {"WWW.YouTube.COM.", kProxy},
        {"i.ytimg.com", kProxy},
        {"en.m.wikipedia.org", kProxy},
        // Anything else goes direct, including names that merely end like a listed one.
        {"www.baidu.com", kDirect},
        {"notgoogle.com", kDirect},
        {"google.com.evil.example", kDirect},
        {"localhost", kDirect},
        {"127.0.0.1", kDirect},
        {"::1", kDirect},
        // User rules win over the built-in list, for the host and below it.
        {"baidu-mirror.google.com", kDirect},
        {"x.baidu-mirror.google.com", kDirect},
        {"myblog.example", kProxy},
        {"cdn.myblog.example", kProxy},
        // The most specific user rule decides.
        {"a.baidu-mirror.google.com", kProxy},
        // A domain in both user lists goes direct.
        {"both.example", kDirect},
        {"www.both.example", kDirect},
        // A rule written as an address is read for its host.
        {"intranet.example", kDirect},
        {"git.intranet.example", kDirect},
        {"10.1.2.3", kDirect},
        // Table keys never collide with the script's own object properties.
        {"constructor", kProxy},
        {"__proto__", kDirect},
        {"hasownproperty", kDirect},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pac.decide(QString::fromLatin1(c.host)), c.expected) << c.host;
}
