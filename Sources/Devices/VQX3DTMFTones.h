#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// The keypad's own tones, heard by the user as a key is pressed during a call: the
// standard dual-tone pairs (697, 770, 852 and 941 Hz with 1209, 1336, 1477 and
// 1633 Hz), made at run time as short 16-bit mono WAV sounds and kept in the cache
// folder for the sound player. Tone numbers are the SDK's: 0 to 9 the digits, 10 the
// star, 11 the pound sign, 12 to 15 the letters A to D.
namespace VQX3DTMFTones {

inline constexpr int SampleRate = 8000;
inline constexpr int DurationMilliseconds = 160;

// The low and high frequency of a tone; {0, 0} for a number outside 0 to 15.
std::pair<int, int> frequencies(int tone);
// A complete WAV file of the tone (silence for an unknown number).
QByteArray wavData(int tone, int durationMilliseconds = DurationMilliseconds, int sampleRate = SampleRate);
// The tone's sound file, written on first use; empty when it cannot be written.
QString soundPath(int tone);

} // namespace VQX3DTMFTones
