// Makes the seed inputs of the fuzz targets with the program's own writers, so that every
// target starts from valid inputs of its format:
//   fuzz_seeds write FUZZ_FOLDER   writes them to FUZZ_FOLDER/<folder>/seeds/<target>/
//   fuzz_seeds check FUZZ_FOLDER   exit 1 when a checked-in seed differs from what it makes
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/SjisText.h"
#include "data/ArchiveWriter.h"
#include "data/BitCodec.h"
#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/DealRecord.h"
#include "data/GameEventText.h"
#include "data/HandMessage.h"
#include "data/IniFile.h"
#include "data/LZSSCodec.h"
#include "data/PlayStats.h"
#include "data/RecordCodec.h"
#include "data/TableMessages.h"
#include "mahjong/GameEventLog.h"
#include "mahjong/Tile.h"
#include "mahjong/WallState.h"
#include "online/MessageQueue.h"
#include "online/ProxyRecords.h"
#include "screens/drill/TestResultsScreen.h"
#include "screens/table/PlayerCard.h"
#include "tests/data/PlayStatsSamples.h"
#include "tests/platform/audio/HostileTunes.h"
#include "tests/platform/audio/SmfBuilder.h"
#include "tests/sound/WaveBytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Seed {
    std::string folder;  // the fuzz folder of the target
    std::string target;
    std::string name;
    Bytes bytes;
};

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes Archive(const std::vector<ArchiveInput>& inputs, TextPacking packing) {
    Bytes image;
    std::string failed;
    BuildArchive(inputs, packing, image, failed);
    return image;
}

Bytes Compressed(const std::string& text) {
    std::uint32_t length = 0;
    std::unique_ptr<std::uint8_t[]> packed(
        CompressBuffer(text.data(), static_cast<std::uint32_t>(text.size()), length));
    return packed ? Bytes(packed.get(), packed.get() + length) : Bytes();
}

// The harness form: two bytes of the expanded length - 1, then the LZSS stream.
Bytes Lzss(const std::string& text) {
    CLZSSCodec codec;
    std::uint8_t* packed = nullptr;
    std::uint32_t packedSize = 0;
    const auto* plain = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::uint32_t>(text.size());
    if (codec.Encode(plain, packed, size, packedSize, true) != CLZSSCodec::ENCODE_OK) {
        return {};
    }
    std::unique_ptr<std::uint8_t[]> owner(packed);
    Bytes bytes{static_cast<std::uint8_t>((size - 1) & 0xFF),
                static_cast<std::uint8_t>((size - 1) >> 8)};
    bytes.insert(bytes.end(), packed, packed + packedSize);
    return bytes;
}

std::string CodedBytes(const Bytes& bytes) {
    std::string text(
        static_cast<std::size_t>(RecordCodec::BytesTextLength(static_cast<int>(bytes.size()))) + 1,
        '\0');
    RecordCodec::EncodeBytes(text.data(), static_cast<int>(bytes.size()), bytes.data());
    return text.c_str();
}

std::string CodedCount(int n) {
    char text[16] = {};
    const std::int32_t value = n;
    RecordCodec::EncodeInts(text, 1, &value);
    return text;
}

GameEventLog SampleLog() {
    GameEventLog log;
    for (int i = 0; i < 12; ++i) {
        log.Append({i % 6, i % 4, 4 * i, 255});
    }
    log.Append({9, 2, 0x41, 0x81});
    log.Append({10, 3, 0x12, 0x13});
    log.Append({11, 0, 255, 255});
    return log;
}

// A dealt-game record as the format lays it out: the seat digit, the coded deal block (an
// ordered wall dealt 13 tiles a seat), the coded event log and three sections.
std::string DealRecord(bool withSections) {
    Bytes block(kDealBlockBytes, 0);
    for (int seat = 0; seat < 4; ++seat) {
        block[seat] = 13;
    }
    for (int i = 0; i < kWallTileCount; ++i) {
        block[4 + i] = static_cast<std::uint8_t>(MakeTile(i / kTileKindCount, i % kTileKindCount));
    }
    for (int i = 0; i < 56; ++i) {
        block[140 + i] = block[4 + i];
    }
    for (int seat = 0; seat < 4; ++seat) {
        block[200 + seat] = static_cast<std::uint8_t>(seat);
        block[395 + 2 * seat] = 250;
        const std::string name = "seat" + std::to_string(seat);
        std::copy(name.begin(), name.end(), block.begin() + 218 + 44 * seat + 12);
    }
    block[216] = 3;
    block[217] = 5;
    GameEventLog log = SampleLog();
    std::string record = "QZRD2" + CodedBytes(block) + EncodeGameEventLog(log);
    if (withSections) {
        const std::string fields[] = {
            "1\t2\tname\tarea\t3\t4\tb\tc\t5\t6\td\te\t7\t8\tf\tg\t",
            "10\t11\t12\t13\t14\t15\t16\t17\t",
            "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t99\t",
        };
        for (const std::string& section : fields) {
            record += CodedCount(static_cast<int>(section.size())) + CodedBytes(ToBytes(section));
        }
    }
    return record;
}

std::string Message(const CMessageRecord& record) {
    MessageDict dict;
    record.WriteMessage(dict);
    std::string text;
    BitCodec::PutStringMap(text, dict);
    return text;
}

Bytes PlayStatsFile(const PlayStatsRecord& record) {
    Bytes bytes(PlayStatsRecord::kSize);
    record.Encode(bytes.data());
    ScramblePlayStats(bytes.data(), PlayStatsRecord::kSize, kPlayStatsKey);
    return bytes;
}

Bytes Scrambled(const std::string& text) {
    CDataFile file;
    const std::string name =
        CDataFile::MemoryBlockName(text.data(), static_cast<std::uint32_t>(text.size()));
    if (file.Read(name) != READ_OK || file.Scramble() != 0) {
        return {};
    }
    return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

// What one Encode of the queue gives.
Bytes Encoded(CMessageQueue& queue, bool force) {
    std::uint8_t out[512];
    const std::size_t count = queue.Encode(out, sizeof out, force);
    return Bytes(out, out + count);
}

void Append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void Queue(CMessageQueue& queue, const std::string& payload) {
    queue.AppendOutgoing(payload.data(), payload.size());
    queue.QueueOutgoing();
}

Bytes ProxyRequestRecord(const ProxyRequest& request) {
    Bytes bytes(512);
    bytes.resize(WriteProxyRequest(request, bytes.data(), bytes.size()));
    return bytes;
}

Bytes ProxyReplyRecord(const std::string& reply) {
    Bytes bytes(kProxyReplyHeaderBytes + reply.size());
    return WriteProxyReply(0, reply, bytes.data(), bytes.size()) ? bytes : Bytes();
}

// A server game-state message for seat 1 with a bit of every kind of value: rules, referee,
// wall, a seat's discards, two melds, its controller with a hand result, and a name.
std::string ServerGameState() {
    MessageDict m;
    BitCodec::PutInt32(m["userno"], 1);
    BitCodec::PutString(m["rp_ct"], "rules");
    BitCodec::PutInt32(m["rp_ld"], 3);
    BitCodec::PutBool(m["gp_ifst"], true);
    const std::int32_t order[4] = {2, 3, 0, 1};
    BitCodec::PutInt32Array(m["gp_oyj"], order, 4);
    BitCodec::PutTileBitset(m["gp_lkp"], std::bitset<34>(0x2A5A5A5A5ull));
    BitCodec::PutIntVector(m["yp_dora"], {4, 21});
    BitCodec::PutRecord(m["yp_pt"], CWallPositionMessage(CWallPosition(1, 7, true)));
    BitCodec::PutIntVector(m["kp_p11"], {9, 30, 112});
    BitCodec::PutIntVector(m["kp_f11"], {0, 1, 0});
    BitCodec::PutInt32(m["tp_furo1max"], 2);
    BitCodec::PutRecord(m["tp_furo10"],
                        CMentsuMessage(CMentsu(MakeTile(0, 4), MakeTile(1, 5), MakeTile(2, 6), 3)));
    BitCodec::PutRecord(m["tp_furo11"], CMentsuMessage(CMentsu(MakeTile(0, 31), MakeTile(1, 31),
                                                               MakeTile(2, 31), 2)));
    BitCodec::PutInt32(m["ts_snm1"], 1);
    BitCodec::PutIntVector(m["ts_pai1"], {0, 5, 9, 14, 18, 22});
    CHandResult hand;
    hand.fu = 30;
    hand.han = 2;
    BitCodec::PutRecord(m["ts_fix1"], CHandResultMessage(hand));
    std::int32_t counts[34] = {};
    counts[0] = 2;
    counts[27] = 3;
    BitCodec::PutInt32Array(m["ti_sum1"], counts, 34);
    BitCodec::PutString(m["up_unm0"], "\x93\x8c\x8b\x9e");
    std::string text;
    BitCodec::PutStringMap(text, m);
    return text;
}

std::vector<Seed> AllSeeds() {
    std::vector<Seed> seeds;
    const auto add = [&seeds](const char* folder, const char* target, const char* name,
                              Bytes bytes) {
        seeds.push_back({folder, target, name, bytes});
    };

    const std::string text = "#key value\r\n#name \x8f\xea\r\n" + std::string(200, 'a') + "\r\n";
    const std::vector<ArchiveInput> tree = {
        {"a.bin", Bytes(100, 7)},
        {"sub\\b.txt", ToBytes(text)},
        {"\x95\x5C\\c.dat", ToBytes("shift-jis folder")},
    };
    add("data", "archive_fuzzer", "stored", Prefixed(0, Archive(tree, TextPacking::STORED)));
    add("data", "archive_fuzzer", "compressed",
        Prefixed(0, Archive(tree, TextPacking::COMPRESSED)));

    add("data", "lzss_fuzzer", "text", Lzss(text));
    add("data", "lzss_fuzzer", "runs",
        Lzss(std::string(300, 'x') + "abcabcabc" + std::string(50, 'y')));

    add("data", "deal_record_fuzzer", "start_and_sections", Prefixed(3, ToBytes(DealRecord(true))));
    add("data", "deal_record_fuzzer", "deal_only", Prefixed(0, ToBytes(DealRecord(false))));

    {
        CHandResult hand;
        hand.fu = 40;
        hand.han = 3;
        CHandResultMessage message(hand);
        std::string values;
        BitCodec::PutInt(values, -123456);
        BitCodec::PutString(values, "\x8f\xea text");
        BitCodec::PutIntVector(values, {1, -2, 300000});
        add("data", "message_decoders_fuzzer", "hand_result", ToBytes(Message(message)));
        add("data", "message_decoders_fuzzer", "values", ToBytes(values));
        const std::int32_t ints[3] = {7, -8, 9};
        const std::uint8_t eventBytes[4] = {1, 2, 3, 250};
        std::string event(RecordCodec::kHeaderLength + 64, '\0');
        RecordCodec::EncodeEventMessage(event.data(), 5, 1, 2, 3, 4, ints, eventBytes, "text");
        add("data", "message_decoders_fuzzer", "event", ToBytes(event.c_str()));
        add("data", "message_decoders_fuzzer", "jis", ToBytes("\x1b$B%F%9%H\x1b(B abc"));
    }

    {
        CIniFile ini;
        CIniFile::SetString(&ini, "CAMPAIGN", "CP_URL", "campaign/index.html");
        CIniFile::SetInt(&ini, "WINDOW", "LEFT", 120);
        add("data", "param_text_fuzzer", "ini", ToBytes(CIniFile::Format(&ini)));
        const std::string param =
            "// comment\r\nTITLE = \"\x93\x5f\x90\x94\"\r\nCOUNT = 15\r\nRULE = <<END\r\n"
            "line one\r\nline two\r\nEND;\r\n";
        add("data", "param_text_fuzzer", "param", ToBytes(param));
        add("data", "param_text_fuzzer", "param_compressed", Compressed(param));
        add("data", "param_text_fuzzer", "list",
            ToBytes("// sounds\r\naudio\\se\\a.wav,100\r\naudio\\se\\b.wav,101\r\n"));
    }

    add("data", "play_stats_fuzzer", "seven_sets", PlayStatsFile(SevenSets()));
    add("data", "play_stats_fuzzer", "new", PlayStatsFile(PlayStatsRecord()));
    PlayStatsRecord longest = SevenSets();
    longest.answerTimeMs = longest.correctTimeMs = PlayStatsRecord::kLongestTotalMs;
    add("data", "play_stats_fuzzer", "times_at_the_bound", PlayStatsFile(longest));

    add("data", "loose_file_fuzzer", "scrambled", Scrambled(text));
    add("data", "loose_file_fuzzer", "plain", ToBytes(text));

    {
        GameEventLog log = SampleLog();
        std::uint8_t bytes[GameEventLog::kBufferSize];
        const int count = log.ToBytes(bytes, GameEventLog::kBufferSize);
        add("data", "game_event_log_fuzzer", "bytes", Prefixed(0, Bytes(bytes, bytes + count)));
        add("data", "game_event_log_fuzzer", "text", Prefixed(1, ToBytes(EncodeGameEventLog(log))));
    }

    add("data", "table_messages_fuzzer", "wall_position",
        ToBytes(Message(CWallPositionMessage(CWallPosition(3, 16, true)))));
    {
        CPlayerProfile profile;
        profile.no = 4000000000u;
        profile.nm = "\x93\x8c\x8b\x9e";
        profile.ar = "north";
        profile.lv = 12;
        profile.cp = "card";
        add("data", "table_messages_fuzzer", "profile", ToBytes(Message(profile)));
    }

    add("platform", "path_spelling_fuzzer", "native",
        Prefixed(0, ToBytes("/home/jos\xC3\xA9/\xF0\x9F\x8E\xB2/\xE8\xA1\xA8/a:b\\c.txt")));
    add("platform", "path_spelling_fuzzer", "program",
        Prefixed(1, ToBytes("Z:\\game\\\x95\x5C\\..\\param\\x.txt")));
    add("platform", "path_spelling_fuzzer", "escaped",
        Prefixed(1, ToBytes("Z:\\jos\377C3\377A9\\a\3773Ab")));

    // IMA ADPCM: 505 samples a 256-byte block; MS ADPCM: its seven standard coefficient pairs.
    add("sound", "compressed_audio_fuzzer", "ima_adpcm",
        wavebytes::CompressedWave(0x11, 1, 256, {0xF9, 0x01}, 4));
    {
        Bytes extra = {0xF4, 0x01, 7, 0};
        const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                        {240, 0}, {460, -208}, {392, -232}};
        for (const auto& pair : coefficients) {
            wavebytes::PutLittle(extra, static_cast<std::uint16_t>(pair[0]), 2);
            wavebytes::PutLittle(extra, static_cast<std::uint16_t>(pair[1]), 2);
        }
        add("sound", "compressed_audio_fuzzer", "ms_adpcm",
            wavebytes::CompressedWave(2, 2, 512, extra, 3));
    }
    // MP3 waves whose information frame claims 900,000 and 40,000 frames, one silent frame
    // all they hold; and the claim with nothing after it that decodes.
    add("sound", "static_sound_fuzzer", "mp3_claim_900000", wavebytes::ClaimingMp3Wave(900000));
    add("sound", "static_sound_fuzzer", "mp3_claim_40000", wavebytes::ClaimingMp3Wave(40000));
    add("sound", "static_sound_fuzzer", "mp3_claim_no_frame",
        wavebytes::ClaimingMp3Wave(900000, false));
    // G.721 costs many times its samples to decode, and is refused; GSM 6.10 is taken.
    add("sound", "static_sound_fuzzer", "g721_adpcm",
        wavebytes::CompressedWave(0x40, 1, 64, {0, 0}, 4));
    add("sound", "static_sound_fuzzer", "gsm610",
        wavebytes::CompressedWave(0x31, 1, 65, {0x40, 0x01}, 4));
    // MPEG layer I frames of noise, the dearest samples to decode, and silent ones.
    add("sound", "static_sound_fuzzer", "layer1_noise", wavebytes::LayerIStream(64, 7));
    add("sound", "static_sound_fuzzer", "layer1_silent", wavebytes::LayerIStream(64));
    // MIDI effects that ask the most of the synthesiser, to be played once and looped.
    for (const hostile::Shape& shape : hostile::kShapes) {
        add("sound", "static_sound_fuzzer", ("midi_" + std::string(shape.name)).c_str(),
            shape.file());
    }
    add("sound", "wave_reader_fuzzer", "tempo_tune",
        SmfBuilder(96)
            .Tempo(0, 500000)
            .Event(0, {0xC0, 5})
            .Event(0, {0x90, 60, 100})
            .Tempo(96, 250000)
            .Event(96, {0x80, 60, 0})
            .End(10)
            .File());

    add("engine", "text_helpers_fuzzer", "fields",
        ToBytes("  -42x, 7/8\t,12 token\r\nnext 9 \x83\x5C"));
    add("engine", "text_helpers_fuzzer", "numbers",
        ToBytes("+2147483647 -9223372036854775808 1,2,3"));

    // op, destination type, source type, sizes and key modes, then the geometry.
    for (std::uint8_t op : {0, 1, 10, 15}) {
        Bytes blit = {op, 7, static_cast<std::uint8_t>(op == 10 ? 12 : 3), 10, 6, 1, 8, 5, 2};
        for (int i = 0; i < 40; ++i) {
            blit.push_back(static_cast<std::uint8_t>(i * 4 + 1));
        }
        add("draw", "effect_blit_fuzzer", ("op" + std::to_string(op)).c_str(), blit);
    }

    // A parallelogram over a 20 by 20 destination from an 8 by 8 source of a four-byte type:
    // op (0, 1, 2 for Copy, ColorKey, AlphaBlend), the pair's row in the polygon pair table,
    // sizes, the source's pixels and key, then the shape (centre, two half sides) and the
    // source corners, the clip (left out) and the exclusive end.
    const struct {
        const char* name;
        std::uint8_t op, pair, shape, exclusive;
    } polygons[] = {{"copy_argb8888", 0, 8, 1, 0},
                    {"key_xrgb8888", 1, 4, 3, 1},
                    {"blend_rgb565_argb4565", 2, 10, 1, 1}};
    for (const auto& polygon : polygons) {
        Bytes bytes = {polygon.op, polygon.pair, 19, 19, 1, 7, 7, 0};
        for (int i = 0; i < 8 * 8 * 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
        }
        const Bytes geometry = {0, 0, 0, 0, polygon.shape, 18, 18, 22, 18, 14, 23, 0, 0, 8, 0,
                                8, 8, 0, 8};
        bytes.insert(bytes.end(), geometry.begin(), geometry.end());
        bytes.insert(bytes.end(), 16, 0);
        bytes.push_back(1);
        bytes.push_back(polygon.exclusive);
        add("draw", "polygon_blit_fuzzer", polygon.name, bytes);
    }

    // A client's start: the session request, then its first message, before it has an id.
    // The server's answer: the id, its messages and the acknowledgement of the client's one.
    {
        CMessageQueue client;
        Queue(client, "hello");
        Bytes request(std::begin(CMessageQueue::kSessionRequest),
                      std::end(CMessageQueue::kSessionRequest));
        const Bytes message = Encoded(client, true);
        Append(request, message);
        add("online", "message_queue_fuzzer", "request", request);
        CMessageQueue server;
        server.SetSessionId(0x44434241);  // "ABCD"
        server.Feed(message.data(), message.size());
        Bytes records = Encoded(server, false);
        Queue(server, "first");
        Queue(server, "second");
        Append(records, Encoded(server, true));
        add("online", "message_queue_fuzzer", "records", records);
    }

    // The server's table in pieces of 8 bytes, each on the connection its first byte names
    // (byte % 4): connection 1 asks for a session and gets the first id, "    ", then
    // connection 0 comes back with it, the id split over two reads.
    {
        const std::string pieces[] = {
            std::string("G\0\0\0\0\0\0\0", 8),             // piece size 8; connection 3
            std::string("\x01\0\x10\x10\x10\x10\0\0", 8),  // connection 1: the request
            std::string("\0\0\0\0\0\0  ", 8),              // connection 0: half the id
            std::string("  p1$1$x", 8),                    // the other half, a message
            std::string(8, '\0'),
        };
        Bytes returning;
        for (const std::string& piece : pieces) {
            Append(returning, ToBytes(piece));
        }
        add("online", "message_queue_fuzzer", "returning", returning);
    }

    // Pieces of 16 bytes, and a server that does not close what the table lets go: connection
    // 1 gets the first id, "    ", connection 2 takes that session over, and connection 1 comes
    // back: as a new client that asks for a session ("!   ") and sends on it while connection 2
    // goes on, or with the late bytes of the old connection, which present "    " again.
    {
        const std::string start[] = {
            std::string("\x8F\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16),          // size 16, no close
            std::string("\x01\0\x10\x10\x10\x10\0\0\0\0\0\0\0\0\0\0", 16),  // 1: the request
            std::string("\x02\0    p0$1$x\0\0\0\0", 16),                    // 2: takes it over
        };
        const std::string newClient[] = {
            std::string("\x05\0\x10\x10\x10\x10\0\0\0\0\0\0\0\0\0\0", 16),  // 1: a request
            std::string("\x09\0!   p0$1$y\0\0\0\0", 16),                    // 1: its message
            std::string("\x06\0    p1$1$z\0\0\0\0", 16),                    // 2 goes on
        };
        Bytes handleBack;
        Bytes lateBytes;
        for (const std::string& piece : start) {
            Append(handleBack, ToBytes(piece));
            Append(lateBytes, ToBytes(piece));
        }
        for (const std::string& piece : newClient) {
            Append(handleBack, ToBytes(piece));
        }
        Append(lateBytes, ToBytes(std::string("\x05\0    p1$4$late\0", 16)));
        add("online", "message_queue_fuzzer", "handle_back", handleBack);
        add("online", "message_queue_fuzzer", "late_bytes", lateBytes);
    }

    // Large reads (first bytes 0xE0 0xFF; pieces of 33 bytes) and a server that does not close
    // what the table lets go: one connection asks for a session and gets "    ", then 66 others
    // take it over in turn, each with a message left open and read with 1 MiB more of it, so
    // that the queues kept for those let go would hold a megabyte each.
    {
        constexpr std::size_t kPiece = 33;
        Bytes returns = ToBytes(std::string("\xE0\xFF\0\x10\x10\x10\x10\0", 8));
        returns.resize(kPiece, 0);
        for (std::uint8_t handle = 1; handle <= 66; ++handle) {
            const std::string open = "    p0$9$" + std::string(21, 'a') + "\xFF";
            Append(returns, Prefixed(handle, Prefixed(0, ToBytes(open))));
        }
        add("online", "session_table_large_read_fuzzer", "megabyte_returns", returns);
    }

    {
        ProxyRequest get;
        get.pumpMessages = true;
        get.objectName = "abcde";
        get.port = 8080;
        get.verb = "GET";
        add("online", "proxy_record_fuzzer", "get", ProxyRequestRecord(get));
        ProxyRequest post;
        post.objectName = "s.cgi";
        post.port = 80;
        post.extraHeaders = "X-A: 1\r\n";
        post.verb = "POST";
        post.body = "body.";
        post.secure = true;
        add("online", "proxy_record_fuzzer", "post", ProxyRequestRecord(post));
        add("online", "proxy_record_fuzzer", "reply", ProxyReplyRecord("hello"));
    }

    add("online", "server_game_state_fuzzer", "state", ToBytes(ServerGameState()));

    // The screens' markup: a player card with both streak lines and a prefecture, one as a new
    // seat shows it, and the grade of the test results as text and as a picture.
    add("app", "markup_text_fuzzer", "player_card",
        ToBytes(CPlayerCard::ComposeText(SjisText("上級\n名人\n達人"), SjisText("名前"), 3, 5,
                                         SjisText("東京都"), true, 12, 4)));
    add("app", "markup_text_fuzzer", "player_card_unset",
        ToBytes(CPlayerCard::ComposeText(SjisText("未設定"), SjisText("未設定"), 0, 0,
                                         SjisText("不明"), false, 0, 0)));
    add("app", "markup_text_fuzzer", "grade_kyu", ToBytes(GradeMarkup(3)));
    add("app", "markup_text_fuzzer", "grade_dan",
        ToBytes(GradeMarkup(CTestResultsScreen::kDanGrade + 2)));
    return seeds;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::fprintf(stderr, "usage: fuzz_seeds write|check FUZZ_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[2];
    int differences = 0;
    for (const Seed& seed : AllSeeds()) {
        const fs::path path = root / seed.folder / "seeds" / seed.target / seed.name;
        if (seed.bytes.empty()) {
            std::fprintf(stderr, "fuzz_seeds: %s came out empty\n", path.c_str());
            ++differences;
        } else if (mode == "write") {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.bytes.data()),
                       static_cast<std::streamsize>(seed.bytes.size()));
        } else if (ReadFile(path) != seed.bytes) {
            std::fprintf(stderr, "fuzz_seeds: %s is not what the writers make now\n", path.c_str());
            ++differences;
        }
    }
    return differences == 0 ? 0 : 1;
}
