#pragma once

#include <string>

#include "mahjong/GameEventLog.h"

// The text form of a game's event log: the byte count as one coded integer, then the event
// bytes, both in the keyed text codec. Encoding empties the log.
std::string EncodeGameEventLog(GameEventLog& log);
// Replaces the log with the events of the text form at the start of text; returns the
// characters used. A count that the text cannot hold, or beyond the byte buffer, is cut to
// what is there.
int DecodeGameEventLog(GameEventLog& log, const char* text, int textLength);
