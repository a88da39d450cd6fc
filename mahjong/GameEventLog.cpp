/*
 * Converts the play-event log to and from a compact byte stream. WriteEvent is the one encoder:
 * with a sink that drops its values it counts bytes, and with a buffer sink it writes them, so
 * counting and writing follow the same seat rules. Append keeps a running byte length and the
 * writer's seat so it can refuse events that would not fit. FromBytes rebuilds events by tracking
 * the seat as a reader does.
 */
#include "mahjong/GameEventLog.h"

namespace {

// Byte 8 announces a seat change; none of the kinds tested below is 8, so the reader can tell it
// apart.
constexpr int SEAT_MARK = 8;

bool IsSeatedSingle(int kind) {
    return kind >= 0 && kind <= 4;
}
bool IsBare(int kind) {
    return kind == 5 || kind == 6 || kind == 7 || (kind >= 14 && kind <= 16);
}
bool IsCall(int kind) {
    return kind == 9 || kind == 10;
}
bool IsSeatOnly(int kind) {
    return kind >= 11 && kind <= 13;
}

// Writes the bytes of one event through put; returns the count.
template <typename Put>
int WriteEvent(const GameEvent& event, int& seat, Put put) {
    const int kind = event.kind;
    if (IsSeatedSingle(kind)) {
        // With the writer at seat 2, a discard by seat 2 takes 2 bytes; one by seat 1 takes 4 (8,
        // 1, kind, value) and moves the writer to seat 1.
        if (event.seat == seat) {
            put(kind);
            put(event.value1);
            return 2;
        }
        put(SEAT_MARK);
        put(event.seat);
        put(kind);
        put(event.value1);
        seat = event.seat;
        return 4;
    }
    if (IsBare(kind)) {
        put(kind);
        return 1;
    }
    // A call and a seat-only event name their seat, and the reader takes it as its current
    // seat: the writer follows, or the next event of another seat would lose its seat mark.
    if (IsCall(kind)) {
        put(kind);
        put(event.seat);
        put(event.value1);
        put(event.value2);
        seat = event.seat;
        return 4;
    }
    if (IsSeatOnly(kind)) {
        put(kind);
        put(event.seat);
        seat = event.seat;
        return 2;
    }
    // Any other kind writes nothing and counts 0 bytes, so Append keeps it but the byte form drops
    // it.
    return 0;
}

}  // namespace

int GameEventByteCount(const GameEvent& event, int& seat) {
    return WriteEvent(event, seat, [](int) {});
}

bool GameEventLog::Append(const GameEvent& event) {
    int seat = writerSeat_;
    const int bytes = GameEventByteCount(event, seat);
    // A refused event leaves the length and writer seat as they were, so a later, shorter event
    // can still fit.
    if (byteLength_ + bytes > MAX_READ_BYTES) {
        truncated_ = true;
        return false;
    }
    byteLength_ += bytes;
    writerSeat_ = seat;
    events.push_back(event);
    return true;
}

void GameEventLog::Clear() {
    events.clear();
    byteLength_ = 0;
    writerSeat_ = -1;
    truncated_ = false;
}

int GameEventLog::ToBytes(uint8_t* out, int capacity) const {
    int written = 0;
    int seat = -1;
    for (const GameEvent& event : events) {
        int probe = seat;
        // The probe copy keeps the check from moving the seat; writing stops at the first event
        // that does not fit, so the output is a whole-event prefix.
        if (written + GameEventByteCount(event, probe) > capacity) {
            break;
        }
        WriteEvent(event, seat, [&](int value) { out[written++] = static_cast<uint8_t>(value); });
    }
    return written;
}

void GameEventLog::FromBytes(const uint8_t* bytes, int count) {
    Clear();
    int seat = -1;
    int i = 0;
    // Each read checks that the operands are there: a cut event is dropped.
    while (i < count) {
        const int kind = bytes[i];
        if (kind == SEAT_MARK) {
            if (i + 1 >= count) break;
            seat = bytes[i + 1];
            i += 2;
        } else if (IsSeatedSingle(kind)) {
            if (i + 1 >= count) break;
            Append({kind, seat, bytes[i + 1], 255});
            i += 2;
        } else if (IsBare(kind)) {
            Append({kind, seat, 255, 255});
            i += 1;
        } else if (IsCall(kind)) {
            if (i + 3 >= count) break;
            seat = bytes[i + 1];
            Append({kind, seat, bytes[i + 2], bytes[i + 3]});
            i += 4;
        } else if (IsSeatOnly(kind)) {
            if (i + 1 >= count) break;
            seat = bytes[i + 1];
            Append({kind, seat, 255, 255});
            i += 2;
        } else {
            i += 1;
        }
    }
}
