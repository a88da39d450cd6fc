#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"

class CTextFastPlane;

// A phrase a player says at the table, in a balloon beside that player's edge, turned to
// face the player. It removes itself when its lifetime runs out; its slot usually removes it
// first.
class CSpeechBalloon : public CTaskObject {
public:
    static constexpr int kPictureLayer = 500;
    static constexpr int kTextLayer = 501;

    // text is Shift-JIS; kind 0..2 picks the balloon size.
    CSpeechBalloon(const std::string& text, int position, int kind, int lifetime, int pull);
    ~CSpeechBalloon() override;

    void Update() override;
    void Draw() override;

    int32_t x = 0;
    int32_t y = 0;
    int32_t lifetime = 0;
    int32_t position = 0;
    int32_t angle = 0;
    int32_t kind = 0;
    CTextFastPlane* GetTextPlane() const { return m_textPlane.get(); }

private:
    std::unique_ptr<CTextFastPlane> m_textPlane;
};

// The balloon of one table position: holds at most one and removes it 60 updates after it
// was shown.
class CBalloonSlot : public CTaskObject {
public:
    static constexpr int kShowUpdates = 60;
    // Phrases up to this number have a voice.
    static constexpr int kLastVoicedPhrase = 5;

    explicit CBalloonSlot(int position) : position(position) {}

    // Opens a balloon with phrase "SERIF_STRING[phrase]" (and its voice), replacing the one
    // held.
    void Show(int kind, int phrase, int lifetime, int pull);
    void Update() override;

    int32_t position;
    int32_t countdown = 0;
    CSpeechBalloon* balloon = nullptr;
};

// The voice effect of a phrase for a player (male or not) and balloon kind, -1 for a phrase
// without one.
int BalloonVoiceEffect(int phrase, int kind, bool male);
