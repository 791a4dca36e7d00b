/*
 * Measures sound samples either directly in time (Rms, and ToneAmplitude, which correlates with
 * one frequency) or through a radix-2 transform. The spectral measures share PowerSpectrum, which
 * windows and zero-pads the samples and returns the transform size; callers need that size to turn
 * bin k into hertz, k * rate / size. PeakLoudness takes another path: it transforms without a
 * window, weights the bins and transforms back, because it needs a filtered waveform to slide its
 * window over. Nothing is kept between calls.
 */
#include "support/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// In-place radix-2 transform; the size is a power of two. `inverse` leaves the 1/n to the caller.
void Fft(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    // Puts the input into bit-reversed order, which the in-place passes below need. j counts
    // upwards with its bits mirrored, so the carry runs from the top bit down: for n = 8, i = 1,
    // 2, 3 gives j = 4, 2, 6. Testing i < j swaps a pair once instead of swapping it back later.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of length len, so n = 8
    // takes passes of 2, 4 and 8.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * kPi / double(len);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            Complex w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Gives 1 for 0, and n itself when n is already a power of two; 5 gives 8.
size_t PowerOfTwoAtLeast(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Rises from 0 at the first sample to 1 in the middle and falls to 0 at the last. A single sample
// gets weight 1, since n - 1 would be a zero divisor.
double Hann(size_t i, size_t n)
{
    return n > 1 ? 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n - 1)) : 1.0;
}

// Power per bin of the Hann-windowed samples, zero-padded to a power of two (at least 4×).
std::vector<double> PowerSpectrum(const std::vector<float>& samples, size_t& size)
{
    // The padding narrows the bins without adding information: 44100 samples become 262144 points,
    // so at 44100 Hz a bin is about 0.17 Hz wide.
    size = PowerOfTwoAtLeast(samples.size() * 4);
    std::vector<Complex> a(size);
    for (size_t i = 0; i < samples.size(); ++i)
        a[i] = samples[i] * Hann(i, samples.size());
    Fft(a, false);
    // The samples are real, so the upper half of the spectrum mirrors the lower and bins 0 to size
    // / 2 are enough.
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// The A-weighting curve as an amplitude factor, 1 at 1 kHz.
double AWeight(double f)
{
    // At 0 Hz the numerator is zero, so a constant offset in the samples adds no loudness.
    const double f2 = f * f;
    const double ra = (12194.0 * 12194.0 * f2 * f2) /
                      ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                       (f2 + 12194.0 * 12194.0));
    return ra * 1.2589;   // +2.0 dB
}
}   // namespace

std::vector<float> ToFloat(const std::vector<short>& samples)
{
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = float(samples[i]) / 32768.0f;
    return out;
}

float Rms(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0f;
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * double(s);
    return float(std::sqrt(sum / double(samples.size())));
}

float DominantFrequency(const std::vector<float>& samples, int rate, float lo, float hi)
{
    size_t size = 0;
    const std::vector<double> power = PowerSpectrum(samples, size);
    const double binHz = double(rate) / double(size);
    // The limits stay one bin inside the spectrum at either end because the parabola below reads
    // best - 1 and best + 1.
    const size_t first = std::max<size_t>(1, size_t(lo / binHz));
    const size_t last = std::min(power.size() - 2, size_t(hi / binHz));
    size_t best = first;
    for (size_t k = first; k <= last; ++k)
        if (power[k] > power[best])
            best = k;
    // A parabola through the peak and its neighbours (in log power) places it between bins.
    const double a = std::log(power[best - 1] + 1e-30), b = std::log(power[best] + 1e-30),
                 c = std::log(power[best + 1] + 1e-30);
    // Logs of 1, 2 and 1.5 give a denominator of -1.5 and an offset of about +0.17, towards the
    // stronger neighbour. Three equal values give a zero denominator and no offset. The clamp
    // below matters when the maximum lies at the edge of the searched range, where a neighbour
    // outside it may be stronger.
    const double denominator = a - 2.0 * b + c;
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return float((double(best) + std::clamp(offset, -0.5, 0.5)) * binHz);
}

float SpectralCentroid(const std::vector<float>& samples, int rate, float lo, float hi)
{
    size_t size = 0;
    const std::vector<double> power = PowerSpectrum(samples, size);
    const double binHz = double(rate) / double(size);
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double f = double(k) * binHz;
        if (f < lo || f > hi)
            continue;
        weighted += f * power[k];
        total += power[k];
    }
    return total > 0.0 ? float(weighted / total) : 0.0f;
}

float BandLevel(const std::vector<float>& samples, int rate, float lo, float hi)
{
    if (samples.empty())
        return 0.0f;
    size_t size = 0;
    const std::vector<double> power = PowerSpectrum(samples, size);
    const double binHz = double(rate) / double(size);
    double total = 0.0, window = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
        if (const double f = double(k) * binHz; f >= lo && f <= hi)
            total += power[k];
    // The window takes energy away, so the sum of its squares replaces the sample count as the
    // divisor.
    for (size_t i = 0; i < samples.size(); ++i)
        window += Hann(i, samples.size()) * Hann(i, samples.size());
    // Parseval over the one-sided spectrum: twice the band's power, per windowed sample.
    return float(std::sqrt(2.0 * total / (double(size) * window)));
}

float ToneAmplitude(const std::vector<float>& samples, int rate, float frequency)
{
    const size_t n = samples.size();
    if (n == 0)
        return 0.0f;
    Complex sum(0.0, 0.0);
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = Hann(i, n);
        const double phase = 2.0 * kPi * double(frequency) * double(i) / double(rate);
        sum += double(samples[i]) * w * Complex(std::cos(phase), -std::sin(phase));
        windowSum += w;
    }
    // A real sine splits its amplitude between a positive and a negative frequency and the sum
    // catches one of them, hence the 2; dividing by the window's sum undoes the window's gain.
    return float(2.0 * std::abs(sum) / windowSum);
}

float PeakLoudness(const std::vector<float>& samples, int rate, float window)
{
    if (samples.empty())
        return 0.0f;
    // The zeros after the samples give the filter's spread somewhere to go, as the transform
    // treats its buffer as a loop and would otherwise wrap it onto the sound's other end.
    const size_t size = PowerOfTwoAtLeast(samples.size() * 2);
    std::vector<Complex> a(size);
    for (size_t i = 0; i < samples.size(); ++i)
        a[i] = samples[i];
    Fft(a, false);
    for (size_t k = 0; k < size; ++k)
    {
        // Bins above size / 2 are the negative frequencies and get the weight of their mirror,
        // which keeps the result real: with size 8, bin 6 is weighted as bin 2.
        const size_t bin = k <= size / 2 ? k : size - k;
        a[k] *= AWeight(double(bin) * double(rate) / double(size));
    }
    Fft(a, true);
    // A window shorter than one sample counts as one, and one longer than the sound as the whole
    // sound.
    const size_t span = std::clamp<size_t>(size_t(window * float(rate)), 1, samples.size());
    double sum = 0.0, best = 0.0;
    // Keeps a running sum of squares over the last span samples, adding the newest and dropping
    // the one that leaves, so the cost does not grow with the window. Sums over fewer than span
    // samples are not compared.
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double v = a[i].real() / double(size);
        sum += v * v;
        if (i >= span)
        {
            const double old = a[i - span].real() / double(size);
            sum -= old * old;
        }
        if (i + 1 >= span)
            best = std::max(best, sum);
    }
    return float(std::sqrt(std::max(best, 0.0) / double(span)));
}
