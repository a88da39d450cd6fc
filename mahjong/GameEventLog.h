#pragma once

#include <cstdint>
#include <vector>

// One logged play event.
struct GameEvent {
    int32_t kind = 0;  // 0 closed kan, 1 added kan, 2 discard, 3 draw, 4 replacement draw,
                       // 5 reach, 9 pon, 10 chi, 11 open kan (up to 16 are written)
    int32_t seat = 0;
    int32_t value1 = 255;
    int32_t value2 = 255;
    bool operator==(const GameEvent&) const = default;
};

// The play events of one game in order, with their compact byte form: a seat is written only
// when it changes. The byte form must fit one buffer of kBufferSize bytes; the log refuses
// events that would not fit, so every logged event survives the text form.
class GameEventLog {
public:
    static constexpr int kBufferSize = 1024;
    // The reader leaves room for the codec's closing 0.
    static constexpr int kMaxReadBytes = kBufferSize - 1;

    std::vector<GameEvent> events;

    // Appends an event when its bytes still fit; returns whether it was kept.
    bool Append(const GameEvent& event);
    // Number of event bytes the log writes.
    int ByteLength() const { return m_byteLength; }
    bool Truncated() const { return m_truncated; }
    void Clear();

    // Writes the event bytes (at most capacity); returns the number written.
    int ToBytes(uint8_t* out, int capacity) const;
    // Replaces the events with those of count bytes.
    void FromBytes(const uint8_t* bytes, int count);

    bool operator==(const GameEventLog& other) const { return events == other.events; }

private:
    int m_byteLength = 0;
    int m_writerSeat = -1;  // the seat the writer names last, for the byte count
    bool m_truncated = false;
};

// Bytes one event adds after a writer whose current seat is seat (updated).
int GameEventByteCount(const GameEvent& event, int& seat);
