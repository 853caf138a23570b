// DNS-over-HTTPS in the JSON form, as the client's resolver asks it.
#include "curl_client.h"
#include "service_suite.h"

#include <QJsonArray>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// One service process serves the whole suite, so a name posted to the admin port by one test can
// still be there in the next. Tests therefore post names that no other test asks for.
class DnsTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite()
    {
        // Held in a static because QTemporaryFile removes its file when destroyed, and the path
        // has to stay valid while the service runs. It must be opened before fileName() is used,
        // since the name is settled on opening.
        table = new QTemporaryFile;
        table->open();
        table->write(R"({"files.ravo.test": {"A": ["10.1.2.3", "10.1.2.4"], "TTL": 42}})");
        // The service is a separate process, so bytes still sitting in this object's buffer would
        // be missing from what it reads.
        table->flush();
        startService({"--quiet", "--ss-server", "none", "--dns-table", table->fileName()});
    }
    static void TearDownTestSuite()
    {
        // The base teardown comes first, while the table file still exists.
        ServiceSuite::TearDownTestSuite();
        delete table;
        table = nullptr;
    }

    // Parameters are appended without any encoding, which lets a test send a deliberately broken
    // query such as "name=%zz".
    static HttpResult query(const QString &path, const QString &parameters)
    {
        return runCurl({"--http2", "-H", "accept: application/dns-json", service->baseUrl() + path + "?" + parameters});
    }

    // A reply without "Answer" gives the same empty array as an empty list, so tests for absence
    // use contains() on the body instead.
    static QJsonArray answers(const HttpResult &reply) { return reply.json().value("Answer").toArray(); }

    static QTemporaryFile *table;
};

QTemporaryFile *DnsTest::table = nullptr;

} // namespace

TEST_F(DnsTest, AnswersTheServerNameInTheJsonForm)
{
    for (const QString &path : {QStringLiteral("/dns-query"), QStringLiteral("/resolve")}) {
        // The mixed-case name must come back in lower case and with the closing dot of a full DNS
        // name.
        const HttpResult reply = query(path, "name=API.ravo.test&type=A&dnssec=0");
        ASSERT_EQ(reply.status, 200) << path.toStdString();
        const QJsonObject json = reply.json();
        EXPECT_EQ(json.value("Status").toInt(), 0);
        // A missing flag is not a boolean either, so this checks presence as well as type,
        // whatever the value.
        for (const char *flag : {"TC", "RD", "RA", "AD", "CD"})
            EXPECT_TRUE(json.value(flag).isBool()) << flag;
        EXPECT_EQ(json.value("Question").toArray()[0].toObject().value("name").toString(), "api.ravo.test.");
        const QJsonObject answer = answers(reply)[0].toObject();
        EXPECT_EQ(answer.value("name").toString(), "api.ravo.test.");
        EXPECT_EQ(answer.value("type").toInt(), 1);
        EXPECT_GT(answer.value("TTL").toInt(), 0);
        EXPECT_EQ(answer.value("data").toString(), "127.0.0.1");
    }
}

TEST_F(DnsTest, FollowsACnameChainToItsAddress)
{
    const QJsonArray chain = answers(query("/dns-query", "name=cdn.ravo.test&type=A"));
    // Three records: cdn to edge, edge to edge-1, and edge-1 to 127.0.0.1. Type 5 is CNAME and
    // type 1 is A. The size is asserted first because the lines below index up to 2.
    ASSERT_EQ(chain.size(), 3);
    EXPECT_EQ(chain[0].toObject().value("type").toInt(), 5);
    EXPECT_EQ(chain[0].toObject().value("data").toString(), "edge.ravo.test.");
    EXPECT_EQ(chain[1].toObject().value("name").toString(), "edge.ravo.test.");
    EXPECT_EQ(chain[2].toObject().value("name").toString(), "edge-1.ravo.test.");
    EXPECT_EQ(chain[2].toObject().value("type").toInt(), 1);
    EXPECT_EQ(chain[2].toObject().value("data").toString(), "127.0.0.1");
}

TEST_F(DnsTest, TableFromTheCommandLineAndTheAdminPort)
{
    // The type is given here as its number, 1, which has to mean the same as "A".
    const QJsonArray fromFile = answers(query("/dns-query", "name=files.ravo.test&type=1"));
    ASSERT_EQ(fromFile.size(), 2);
    EXPECT_EQ(fromFile[1].toObject().value("data").toString(), "10.1.2.4");
    EXPECT_EQ(fromFile[0].toObject().value("TTL").toInt(), 42);

    ServiceClient client(*service);
    // The entry is added to the running service, and the query after it must see it without a
    // restart.
    ASSERT_EQ(client.admin("POST", "/admin/dns", {{"late.ravo.test", QJsonObject{{"A", QJsonArray{"10.9.9.9"}}}}}).status, 200);
    EXPECT_EQ(answers(query("/resolve", "name=late.ravo.test&type=A"))[0].toObject().value("data").toString(), "10.9.9.9");
    EXPECT_EQ(client.admin("POST", "/admin/dns", {{"bad.ravo.test", QJsonObject{{"A", QJsonArray{"not-an-ip"}}}}}).status, 400);
}

TEST_F(DnsTest, UnknownNamesOtherTypesAndBadQueries)
{
    // A name that does not exist gives status 3 (NXDOMAIN). A known name without records of the
    // asked type, as with MX below, gives status 0. Both leave out "Answer" altogether.
    const HttpResult missing = query("/dns-query", "name=nowhere.ravo.test&type=A");
    EXPECT_EQ(missing.json().value("Status").toInt(), 3);
    EXPECT_FALSE(missing.json().contains("Answer"));

    const HttpResult v6 = query("/dns-query", "name=api.ravo.test&type=AAAA");
    EXPECT_EQ(answers(v6)[0].toObject().value("data").toString(), "::1");
    const HttpResult mx = query("/dns-query", "name=api.ravo.test&type=MX");
    EXPECT_EQ(mx.json().value("Status").toInt(), 0);
    EXPECT_FALSE(mx.json().contains("Answer"));

    // Missing name, empty name, unknown type and broken percent escape: these fail as HTTP 400,
    // not as a DNS status in a 200 reply.
    for (const char *bad : {"type=A", "name=&type=A", "name=x.test&type=BOGUS", "name=%zz"})
        EXPECT_EQ(query("/dns-query", bad).status, 400) << bad;
}

TEST_F(DnsTest, AdminPortAnswersTheSameTableWithoutTls)
{
    // Built by hand because query() goes to the TLS base URL and asks for HTTP/2.
    const HttpResult reply = runCurl({service->adminUrl() + "/resolve?name=edge-1.ravo.test&type=A&dnssec=0"});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(answers(reply)[0].toObject().value("data").toString(), "127.0.0.1");
}
