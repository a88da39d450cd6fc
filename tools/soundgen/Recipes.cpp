/*
 * Turns the lines of a sound table into finished effects. ReadSoundTable parses each line into a
 * CSoundRecipe. MakeSound then picks a builder by the recipe name: "voice" goes to SpeakCall,
 * "loop" is built in place, and every other name is looked up in the Makers map, whose lambdas
 * combine the Impact, Swish, Pluck, Bell, Drum and Tone primitives with MixAt. Except for "loop",
 * each result is checked for silence and non-finite samples, then Finish trims it, scales it to
 * the line's level and fades its ends.
 */
#include "tools/soundgen/Recipes.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tools/soundgen/Voice.h"

namespace {

// Missing or empty arguments take the fallback, so "clack,,0.2" keeps the default pitch. Text that
// is not a number makes std::stod throw, and MakeSound reports that as bad arguments.
double Arg(const std::vector<std::string>& args, std::size_t i, double fallback) {
    if (i >= args.size() || args[i].empty()) return fallback;
    return std::stod(args[i]);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Three bright partials scaled by pitch, plus a low body partial whose level follows weight, over
// a short burst of band-passed noise.
CSignal Clack(double pitch, double weight, std::uint32_t seed) {
    return Impact({{1900 * pitch, 1.0, 0.035},
                   {3100 * pitch, 0.6, 0.022},
                   {4700 * pitch, 0.35, 0.014},
                   {240 * pitch, weight * 0.8, 0.05}},
                  3000 * pitch, 0.004, 1.2, 0.3, seed);
}

CSignal Tap(double pitch, std::uint32_t seed) {
    return Impact({{2400 * pitch, 1.0, 0.02}, {3900 * pitch, 0.5, 0.012}}, 5000 * pitch, 0.002, 0.8,
                  0.15, seed);
}

CSignal Wood(double pitch, std::uint32_t seed) {
    return Impact(
        {{1100 * pitch, 1.0, 0.03}, {2600 * pitch, 0.5, 0.015}, {4100 * pitch, 0.3, 0.008}},
        2500 * pitch, 0.003, 0.6, 0.2, seed);
}

// Notes separated by blanks, '+' joins notes struck together, '-' is a rest.
template <typename Voice>
CSignal Sequence(const std::string& notes, double tempo, Voice voice) {
    // Each blank-separated step moves the start time on by tempo, even when it holds only a rest.
    // With "C4+E4 - G4" and a tempo of 0.1, C4 and E4 start at 0, the rest fills 0.1 and G4 starts
    // at 0.2.
    CSignal out;
    double at = 0;
    // The index counts steps, not notes, so notes struck together get the same index and therefore
    // the same seed in "koto".
    int index = 0;
    for (const auto& step : Words(notes)) {
        std::stringstream chord(step);
        std::string note;
        while (std::getline(chord, note, '+')) {
            // Names that NoteFrequency cannot read give 0 and are skipped silently, like "-".
            const double f = NoteFrequency(note);
            if (f > 0) MixAt(out, voice(f, index), at, 0.6f);
        }
        at += tempo;
        ++index;
    }
    return out;
}

using Maker = std::function<CSignal(const std::vector<std::string>&, std::uint32_t)>;

// Built once, on the first call, and shared by every later lookup. Each lambda takes the recipe's
// extra fields as text arguments.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"clack", [](const auto& a,
                     std::uint32_t seed) { return Clack(Arg(a, 0, 1), Arg(a, 1, 0.5), seed); }},
        {"tap", [](const auto& a, std::uint32_t seed) { return Tap(Arg(a, 0, 1), seed); }},
        {"flip",
         [](const auto& a, std::uint32_t seed) {
             CSignal out = Tap(Arg(a, 0, 1) * 0.9, seed);
             // Halving the tap leaves the clack, 0.05 s later, as the louder part of a flip.
             for (float& v : out) v *= 0.5f;
             MixAt(out, Clack(Arg(a, 0, 1), 0.3, seed + 1), 0.05);
             return out;
         }},
        {"slide",
         [](const auto& a, std::uint32_t seed) {
             const double length = Arg(a, 0, 0.25);
             CSignal out = Swish(900, 1700, length, 1.2, seed);
             // The closing tap lands at 85% of the swish, while the sin-squared envelope is
             // already fading.
             MixAt(out, Tap(1.0, seed + 1), length * 0.85, 0.7f);
             return out;
         }},
        {"dice",
         [](const auto& a, std::uint32_t seed) {
             CNoise random(seed);
             CSignal out;
             double at = 0;
             for (int i = 0; i < 8; ++i) {
                 const double pitch = Arg(a, 0, 1.6) + 0.2 * random.Next();
                 // Eight clacks fade from full level down to 1 - 7 * 0.11 = 0.23. Each gap is at
                 // least 0.05 + i * 0.01 s, so the bounces slow down as they die away.
                 MixAt(out, Clack(pitch, 0.1, seed + i), at, static_cast<float>(1.0 - i * 0.11));
                 at += 0.05 + 0.05 * std::fabs(random.Next()) + i * 0.01;
             }
             return out;
         }},
        {"shuffle",
         [](const auto& a, std::uint32_t seed) {
             const double length = Arg(a, 0, 1.2);
             CNoise random(seed);
             CSignal out = Swish(500, 900, length, 0.8, seed);
             for (float& v : out) v *= 0.5f;
             for (int i = 0; i < 40; ++i) {
                 // Stopping 0.15 s short of the end leaves room for each tap to ring out inside
                 // the swish.
                 const double at = (random.Next() * 0.5 + 0.5) * (length - 0.15);
                 MixAt(out, Tap(0.8 + 0.3 * random.Next(), seed + i), at, 0.35f);
             }
             return out;
         }},
        {"ripple",
         [](const auto& a, std::uint32_t seed) {
             const int count = static_cast<int>(Arg(a, 0, 8));
             CSignal out;
             for (int i = 0; i < count; ++i)
                 MixAt(out, Tap(1.0 + 0.03 * (i % 3), seed + i), i * 0.028, 0.6f);
             return out;
         }},
        {"wood", [](const auto& a, std::uint32_t seed) { return Wood(Arg(a, 0, 1), seed); }},
        {"settle",
         [](const auto& a, std::uint32_t seed) {
             CSignal out = Wood(Arg(a, 0, 1), seed);
             // Two quieter, slightly higher echoes at 70 and 110 ms make a piece come to rest.
             MixAt(out, Wood(Arg(a, 0, 1) * 1.05, seed + 1), 0.07, 0.45f);
             MixAt(out, Wood(Arg(a, 0, 1) * 1.1, seed + 2), 0.11, 0.2f);
             return out;
         }},
        {"throw",
         [](const auto& a, std::uint32_t seed) {
             // The swish rises from 600 to 2400 Hz over 0.18 s, and the first knock comes just
             // before it ends.
             CSignal out = Swish(600, 2400, 0.18, 2, seed);
             for (float& v : out) v *= 0.6f;
             MixAt(out, Wood(Arg(a, 0, 1), seed + 1), 0.17);
             MixAt(out, Wood(Arg(a, 0, 1) * 1.1, seed + 2), 0.23, 0.4f);
             return out;
         }},
        {"rattle",
         [](const auto& a, std::uint32_t seed) {
             CNoise random(seed);
             CSignal out;
             for (int i = 0; i < 6; ++i) {
                 MixAt(out, Wood(Arg(a, 0, 1) + 0.15 * random.Next(), seed + i),
                       i * 0.055 + 0.01 * random.Next(), static_cast<float>(1.0 - i * 0.1));
             }
             return out;
         }},
        {"block",
         [](const auto& a, std::uint32_t seed) {
             const double f = Arg(a, 0, 1200);
             return Impact({{f, 1.0, 0.025}, {f * 2.7, 0.3, 0.01}}, f * 2, 0.002, 0.3, 0.12, seed);
         }},
        {"beep",
         [](const auto& a, std::uint32_t) {
             const double f = Arg(a, 0, 880);
             const double length = Arg(a, 1, 0.08);
             // Beeps start 1.6 lengths apart, so each pause is 0.6 of a beep's length.
             const int count = static_cast<int>(Arg(a, 2, 1));
             // Tone uses only odd harmonics, so the default of 3 gives the first and the third.
             const int harmonics = static_cast<int>(Arg(a, 3, 3));
             CSignal out;
             for (int i = 0; i < count; ++i)
                 MixAt(out, Tone(f, length, harmonics, 0.004, 0.02), i * length * 1.6);
             return out;
         }},
        {"swish",
         [](const auto& a, std::uint32_t seed) {
             return Swish(Arg(a, 0, 800), Arg(a, 1, 3000), Arg(a, 2, 0.2), 2, seed);
         }},
        {"koto",
         [](const auto& a, std::uint32_t seed) {
             const double tempo = Arg(a, 0, 0.1);
             // The second argument is the melody. A missing melody gives no notes, and MakeSound
             // then reports that no sound was made.
             return Sequence(a.size() > 1 ? a[1] : "", tempo, [seed](double f, int i) {
                 return Pluck(f, 1.6, 0.85, seed + static_cast<std::uint32_t>(i));
             });
         }},
        {"bells",
         [](const auto& a, std::uint32_t) {
             const double tempo = Arg(a, 0, 0.12);
             const double ratio = Arg(a, 2, 3.5);
             return Sequence(a.size() > 1 ? a[1] : "", tempo,
                             [ratio](double f, int) { return Bell(f, 1.4, ratio, 2.0); });
         }},
        {"brass",
         [](const auto& a, std::uint32_t) {
             const double tempo = Arg(a, 0, 0.15);
             // Each note lasts 1.8 steps, so it overlaps the next one, and its release takes one
             // whole step.
             return Sequence(a.size() > 1 ? a[1] : "", tempo, [tempo](double f, int) {
                 return Tone(f, tempo * 1.8, 9, 0.02, tempo);
             });
         }},
        {"taiko",
         [](const auto& a, std::uint32_t seed) {
             const int count = static_cast<int>(Arg(a, 0, 1));
             const double spacing = Arg(a, 1, 0.25);
             CSignal out;
             for (int i = 0; i < count; ++i) {
                 // Only the last hit plays at full level, so a roll ends on an accent.
                 MixAt(out, Drum(150, 70, 0.7, seed + i), i * spacing,
                       i + 1 == count ? 1.0f : 0.7f);
             }
             return out;
         }},
    };
    return makers;
}

}  // namespace

// Parsed recipes are appended to whatever the vector already holds. On a malformed line the
// function stops, and the lines read before it stay in the vector.
int ReadSoundTable(const std::string& file, std::vector<CSoundRecipe>& recipes,
                   std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return 1;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Strips the carriage return that files with CRLF line endings leave on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ',')) fields.push_back(field);
        if (fields.size() < 4) {
            error = file + ":" + std::to_string(lineNumber) +
                    ": expected number,file,level,recipe[,args]";
            return 2;
        }
        CSoundRecipe recipe;
        try {
            // std::stoi and std::stod accept a leading number and ignore what follows, so only
            // text with no number at all lands in the catch.
            recipe.number = std::stoi(fields[0]);
            recipe.levelDb = std::stod(fields[2]);
        } catch (const std::exception&) {
            error = file + ":" + std::to_string(lineNumber) + ": bad number or level";
            return 2;
        }
        recipe.file = fields[1];
        recipe.recipe = fields[3];
        // Fields after the fourth become the recipe's arguments, in order.
        recipe.args.assign(fields.begin() + 4, fields.end());
        recipes.push_back(recipe);
    }
    return 0;
}

int MakeSound(const CSoundRecipe& recipe, const std::string& scratchFile, CSignal& signal,
              std::string& error) {
    // Unsigned 32-bit multiplication wraps, so list number 3 gives seed 3668339987. Because the
    // factor is odd, different numbers below 2^32 always get different seeds.
    const auto seed = static_cast<std::uint32_t>(recipe.number) * 2654435761u;
    if (recipe.recipe == "voice") {
        // The text comes in one field, so a spoken line cannot contain a comma.
        if (recipe.args.size() != 2 || (recipe.args[0] != "male" && recipe.args[0] != "female")) {
            error = "voice needs male or female and a text";
            return 2;
        }
        const int status = SpeakCall(recipe.args[1],
                                     recipe.args[0] == "male" ? VoiceKind::MALE : VoiceKind::FEMALE,
                                     scratchFile, signal, error);
        if (status != 0) return status;
    } else if (recipe.recipe == "loop") {
        // A looped tick-tock: a whole period of exactly one second, silent at both ends.
        signal.assign(kSampleRate, 0.0f);
        const CSignal tick =
            Impact({{1500, 1.0, 0.02}, {4000, 0.3, 0.008}}, 3000, 0.002, 0.3, 0.1, seed);
        const CSignal tock =
            Impact({{1100, 1.0, 0.02}, {3000, 0.3, 0.008}}, 2200, 0.002, 0.3, 0.1, seed + 1);
        for (std::size_t i = 0; i < tick.size(); ++i) signal[i + 220] += tick[i];
        for (std::size_t i = 0; i < tock.size(); ++i) signal[i + kSampleRate / 2] += tock[i] * 0.8f;
        // The loop scales its own peak to the level and returns early. Finish would trim its quiet
        // tail, and then the period would no longer be exactly one second.
        const float gain = static_cast<float>(std::pow(10.0, recipe.levelDb / 20) / 1.0);
        float loudest = 0;
        for (float v : signal) loudest = std::max(loudest, std::fabs(v));
        for (float& v : signal) v *= gain / loudest;
        return 0;
    } else {
        const auto maker = Makers().find(recipe.recipe);
        if (maker == Makers().end()) {
            error = "unknown recipe " + recipe.recipe;
            return 2;
        }
        try {
            signal = maker->second(recipe.args, seed);
        } catch (const std::exception&) {
            error = "bad arguments for " + recipe.recipe;
            return 2;
        }
    }
    // A zero length, for example ripple with a count of 0, gives an empty signal, which is
    // rejected here.
    if (signal.empty()) {
        error = "recipe " + recipe.recipe + " made no sound";
        return 3;
    }
    for (float v : signal) {
        if (!std::isfinite(v)) {
            error = "recipe " + recipe.recipe + " diverged";
            return 3;
        }
    }
    // The level in dB becomes a linear peak: -6 dB gives 10^(-0.3), about 0.5. Then a 2 ms fade-in
    // and a 30 ms fade-out are applied.
    Finish(signal, std::pow(10.0, recipe.levelDb / 20), 0.002, 0.03);
    return 0;
}
