/*
 * Checks the client side of a SOCKS5 handshake. greeting and connectRequest build the bytes to
 * send, and ReplyReader takes the answers: first the method choice, then the reply to the connect
 * request. Its feed may be called with pieces of any size and reports after each one whether it
 * needs more, got past a stage or failed. Bytes that arrive behind the reply belong to the
 * tunnelled connection and are handed out by takeLeftover.
 */
#include "proxy/server/socks_protocol.h"

#include <gtest/gtest.h>

using namespace ravo::proxy::socks;
using Event = ReplyReader::Event;

namespace {

const QByteArray kAccept("\x05\x00", 2);
const QByteArray kReply("\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90", 10);

// Takes ints so that values such as 0xff can be written as they are; as chars in a braced list
// they could be narrowing errors.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// The name is preceded by its length in one byte, and the port follows with its high byte first:
// 443 is 01 bb.
TEST(SocksProtocol, GreetingAndConnectRequest)
{
    EXPECT_EQ(greeting(), bytes({5, 1, 0}));
    EXPECT_EQ(connectRequest("www.test.com", 443), bytes({5, 1, 0, 3, 12}) + "www.test.com" + bytes({0x01, 0xbb}));
    // An address literal still goes as a name.
    EXPECT_EQ(connectRequest("10.0.0.1", 80), bytes({5, 1, 0, 3, 8}) + "10.0.0.1" + bytes({0, 80}));
    // One length byte allows at most 255 characters. A longer or an empty name gives an empty
    // request, which is how the refusal is reported.
    EXPECT_EQ(connectRequest(QByteArray(255, 'a'), 1).size(), 4 + 1 + 255 + 2);
    EXPECT_TRUE(connectRequest(QByteArray(256, 'a'), 1).isEmpty());
    EXPECT_TRUE(connectRequest("", 1).isEmpty());
}

TEST(SocksProtocol, ReadsAnswersInAnyPieces)
{
    // Method choice and reply, fed whole, byte by byte, and the reply with the destination's
    // first bytes behind it in the same read.
    {
        ReplyReader reader;
        EXPECT_EQ(reader.feed(kAccept), Event::methodAccepted);
        EXPECT_EQ(reader.feed(kReply), Event::connected);
        EXPECT_TRUE(reader.takeLeftover().isEmpty());
    }
    {
        ReplyReader reader;
        EXPECT_EQ(reader.feed(kAccept.left(1)), Event::needMore);
        EXPECT_EQ(reader.feed(kAccept.mid(1)), Event::methodAccepted);
        // The first nine of the ten reply bytes must each ask for more; only the last one
        // completes the reply.
        for (int i = 0; i < kReply.size() - 1; ++i)
            EXPECT_EQ(reader.feed(kReply.mid(i, 1)), Event::needMore) << i;
        EXPECT_EQ(reader.feed(kReply.right(1)), Event::connected);
    }
    {
        // A server that speaks first can have its greeting in the same read. Those bytes would be
        // lost if the reader dropped what follows the reply.
        ReplyReader reader;
        reader.feed(kAccept);
        EXPECT_EQ(reader.feed(kReply + "220 smtp ready\r\n"), Event::connected);
        EXPECT_EQ(reader.takeLeftover(), "220 smtp ready\r\n");
    }
}

// A method choice is exactly two bytes, so a third one is an error. The type 4 row has 4 + 18 = 22
// bytes, the full length of an IPv6 reply, and is refused all the same.
TEST(SocksProtocol, FailuresCarryTheirTexts)
{
    const struct
    {
        QByteArray methodChoice;
        QByteArray reply;
        QString error;
    } cases[] = {
        {bytes({5, 0xff}), {}, "No auth methods acceptable"},
        {bytes({4, 0}), {}, "Invalid protocol version"},
        {bytes({5, 0, 0}), {}, "Invalid protocol"},
        {kAccept, bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), "Connect failed. reply = 5"},
        {kAccept, bytes({4, 0, 0, 1, 0, 0, 0, 0, 0, 0}), "Invalid protocol version"},
        {kAccept, bytes({5, 0, 0, 3, 0, 0, 0, 0, 0, 0}), "Unsupported address type. type = 3"},
        {kAccept, bytes({5, 0, 0, 4}) + QByteArray(18, '\0'), "Unsupported protocol"},
        // Known from the first bytes: no need to wait for the rest.
        {kAccept, bytes({5, 1}), "Connect failed. reply = 1"},
    };
    for (const auto &c : cases) {
        ReplyReader reader;
        Event event = reader.feed(c.methodChoice);
        // Rows that fail at the method choice have no reply to feed; their first event is already
        // the one to check.
        if (event == Event::methodAccepted)
            event = reader.feed(c.reply);
        EXPECT_EQ(event, Event::failed) << c.error.toStdString();
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_EQ(reader.stage(), ReplyReader::Stage::failed);
    }
}
