/*
 * Synthesises the sample's sounds as 22050 Hz mono tones, encodes each with EncodeOgg and pairs it
 * with its file name. It also gives the menu music block's text and the table mapping the game's
 * effect names to those files. AddNote is the building block: the tune is its notes in a row, the
 * click one short note, and the done sound a Chord of three notes laid over each other.
 */
#include "tools/sampledata/sample_sounds.h"

#include "tools/sampledata/ogg_writer.h"

namespace sampledata {
namespace {

constexpr uint32_t kRate = 22050;

// A note of the frequency for the seconds, fading out over its last fifth.
void AddNote(std::vector<int16_t>& out, double hz, double seconds, double amplitude) {
    // Frames are truncated from seconds times the rate, so a 0.4 s note has about 8820 frames and
    // its fade covers the last fifth, about 1764 frames, scaled from full down to 1/1764.
    const auto frames = static_cast<uint32_t>(seconds * kRate);
    std::vector<int16_t> tone = Tone(hz, amplitude, kRate, 1, frames);
    const uint32_t fade = frames / 5;
    for (uint32_t i = frames - fade; i < frames; ++i)
        tone[i] = static_cast<int16_t>(tone[i] * static_cast<double>(frames - i) / fade);
    out.insert(out.end(), tone.begin(), tone.end());
}

// Several notes at once, each fading as AddNote's.
std::vector<int16_t> Chord(std::initializer_list<double> hz, double seconds) {
    std::vector<int16_t> mixed;
    for (double f : hz) {
        std::vector<int16_t> note;
        // Each note gets 0.6 divided by the note count, so three notes play at 0.2 each and their
        // sum stays within 0.6 of full scale.
        AddNote(note, f, seconds, 0.6 / static_cast<double>(hz.size()));
        mixed.resize(note.size(), 0);
        for (size_t i = 0; i < note.size(); ++i)
            mixed[i] = static_cast<int16_t>(mixed[i] + note[i]);
    }
    return mixed;
}

// Keeps only the low byte of each UTF-16 unit, which holds the whole character for the plain ASCII
// file names given here.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

} // namespace

void BuildSampleSounds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    files.clear();
    std::vector<int16_t> tune;
    for (double hz : {392.0, 440.0, 494.0, 523.0, 494.0, 440.0, 392.0, 330.0})
        AddNote(tune, hz, 0.4, 0.4);
    files.emplace_back(Narrow(kSampleMusicFile), EncodeOgg(tune, kRate, 1));
    std::vector<int16_t> click;
    AddNote(click, 1200.0, 0.06, 0.7);
    files.emplace_back(Narrow(kSampleClickFile), EncodeOgg(click, kRate, 1));
    files.emplace_back(Narrow(kSampleDoneFile), EncodeOgg(Chord({523.0, 659.0, 784.0}, 0.8), kRate, 1));
}

std::u16string SampleMusicBlock() {
    return u"<MUSIC_BLOCK name=\"menu\">\r\n"
           u"  <ITEM cmd=\"TRACK\" track_id=\"tune\" file=\"" +
           std::u16string(kSampleMusicFile) +
           u"\" fade=\"0.5\" volume=\"1.0\" pan=\"0\" loop=\"-1\"/>\r\n"
           u"</MUSIC_BLOCK>\r\n";
}

std::vector<std::pair<const char16_t*, std::u16string>> SampleSoundAliases() {
    return {{u"button_click", kSampleClickFile}, {u"win_appear", kSampleClickFile}};
}

} // namespace sampledata
