#pragma once
// Small measurements of sound for tests: level, the strongest frequency, the level of one
// frequency, and loudness as the ear weighs it.

#include <vector>

std::vector<float> ToFloat(const std::vector<short>& samples);   // 16-bit to [-1, 1)

float Rms(const std::vector<float>& samples);

// The strongest frequency between lo and hi (Hz), from a Hann-windowed spectrum, refined
// between bins.
float DominantFrequency(const std::vector<float>& samples, int rate, float lo, float hi);

// The power-weighted mean frequency between lo and hi (Hz): where the sound's energy sits.
float SpectralCentroid(const std::vector<float>& samples, int rate, float lo, float hi);

// The RMS level of the part of the samples between lo and hi (Hz), Hann-windowed: the level of a
// band, such as a hiss above an engine's notes.
float BandLevel(const std::vector<float>& samples, int rate, float lo, float hi);

// The amplitude of a sine at `frequency` in the samples (Hann-windowed, so a pure sine of
// amplitude a reads close to a).
float ToneAmplitude(const std::vector<float>& samples, int rate, float frequency);

// The samples A-weighted (the ear's sensitivity across frequencies at moderate levels, 0 dB at
// 1 kHz), then the loudest `window` seconds' RMS: how loud a sound seems at its loudest.
float PeakLoudness(const std::vector<float>& samples, int rate, float window);
