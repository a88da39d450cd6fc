/*
 * Packs a three-byte key and two byte-sized rates into a KeyTwoRatesParam.
 */
#include "draw/blit/BlitRecords.h"

void MakeKeyTwoRatesParam(KeyTwoRatesParam* out, uint32_t key, int32_t rate1, int32_t rate2) {
    out->key = key & 0xFFFFFFu;
    out->rate1 = static_cast<uint8_t>(rate1 & 0xFF);
    out->rate2 = static_cast<uint8_t>(rate2 & 0xFF);
}
