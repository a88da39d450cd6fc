#pragma once

#include <string>

// Shape class of a CPU seat's concealed tiles: which of the four groups (the three suits and
// the honours) hold tiles beyond complete sets, by their remainders modulo 3 that are not 0.
// SMALL_ for a hand of 13 tiles: MONO 1, DI 2 2, TRI 1 1 2, TETRA_A 1 2 2 2, TETRA_B 1 1 1 1;
// LARGE_ for 14 tiles: MONO 2 (one group holds the pair), DI 1 1, TRI 1 2 2, TETRA_A 1 1 1 2,
// TETRA_B 2 2 2 2. QZ_ALGEBRA_NONE before the first deal.
enum HandShapeClass {
    QZ_ALGEBRA_NONE = 0,
    SMALL_MONO,
    SMALL_DI,
    SMALL_TRI,
    SMALL_TETRA_A,
    SMALL_TETRA_B,
    LARGE_MONO,
    LARGE_DI,
    LARGE_TRI,
    LARGE_TETRA_A,
    LARGE_TETRA_B,
};

// A player's command at the table.
enum PlayerCommand {
    COM_CHI = 0,
    COM_PON,
    COM_KAN,
    COM_REACH,
    COM_RON,
    COM_TSUMO,
    COM_99,
    COM_CANCEL,
    COM_UNSELECTED,
};

// A call a player may make on a tile.
enum CallOption {
    CAN_CHI_Oxx = 0,
    CAN_CHI_xOx,
    CAN_CHI_xxO,
    CAN_PON,
    CAN_MINKAN,
    CAN_ANKAN,
    CAN_KAKAN,
};

// Debug texts: each appends the enumerator's name, or "unknown" outside the list.
std::string& HandShapeClassText(std::string& text, int value);
std::string& PlayerCommandText(std::string& text, int value);
std::string& CallOptionText(std::string& text, int value);
