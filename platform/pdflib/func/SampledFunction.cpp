// Type 0: a table of samples over the input space, read by multilinear interpolation.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ASError.h"
#include "PdfFunction.h"

namespace {

// More samples than any colour function needs; bounds the memory a file can ask for.
constexpr uint64_t kMaxSamples = uint64_t(1) << 22;

double Interpolate(double x, double x0, double x1, double y0, double y1) {
  return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

class SampledFunction : public PdfFunction {
 public:
  explicit SampledFunction(const SampledFunctionSpec& spec)
      : PdfFunction(spec.domain, spec.range, int(spec.range.size() / 2)), size_(spec.size) {
    if (spec.range.empty()) ASRaise(kPDErrBadFile, "sampled function without Range");
    int m = InputCount();
    if (size_.size() != size_t(m)) ASRaise(kPDErrBadFile, "sampled function: Size does not fit Domain");
    CheckBits(spec.bitsPerSample);
    uint64_t count = uint64_t(OutputCount());
    for (int s : size_) {
      if (s < 1) ASRaise(kPDErrBadFile, "sampled function: bad Size");
      count *= uint64_t(s);
      if (count > kMaxSamples) ASRaise(kPDErrBadFile, "sampled function: too many samples");
    }
    encode_ = spec.encode;
    if (encode_.empty())
      for (int s : size_) encode_.insert(encode_.end(), {0.0, double(s - 1)});
    decode_ = spec.decode.empty() ? spec.range : spec.decode;
    if (encode_.size() != size_t(2 * m) || decode_.size() != spec.range.size())
      ASRaise(kPDErrBadFile, "sampled function: bad Encode or Decode");
    if (!std::all_of(encode_.begin(), encode_.end(), [](double v) { return std::isfinite(v); }) ||
        !std::all_of(decode_.begin(), decode_.end(), [](double v) { return std::isfinite(v); }))
      ASRaise(kPDErrBadFile, "sampled function: bad Encode or Decode");
    maxSample_ = std::ldexp(1.0, spec.bitsPerSample) - 1;
    Unpack(spec.samples, spec.bitsPerSample, count);
  }

 protected:
  void Compute(const double* in, double* out) const override {
    int m = InputCount(), n = OutputCount();
    // For each input: the lower grid index, its weight and the step to the next index (0 at the end).
    size_t base = 0, stride = 1;
    size_t step[kMaxFunctionInputs];
    double frac[kMaxFunctionInputs];
    for (int i = 0; i < m; ++i) {
      double e = Interpolate(in[i], Domain()[2 * i], Domain()[2 * i + 1], encode_[2 * i], encode_[2 * i + 1]);
      e = std::clamp(e, 0.0, double(size_[i] - 1));
      size_t lower = size_t(std::floor(e));
      frac[i] = e - double(lower);
      step[i] = lower + 1 < size_t(size_[i]) ? stride : 0;
      base += lower * stride;
      stride *= size_t(size_[i]);
    }
    for (int j = 0; j < n; ++j) {
      double value = 0;
      // Every corner of the cell around the point, weighted by its distance.
      for (unsigned corner = 0; corner < (1u << m); ++corner) {
        double weight = 1;
        size_t index = base;
        for (int i = 0; i < m; ++i) {
          if (corner & (1u << i)) {
            weight *= frac[i];
            index += step[i];
          } else {
            weight *= 1 - frac[i];
          }
        }
        if (weight != 0) value += weight * double(samples_[index * size_t(n) + size_t(j)]);
      }
      out[j] = Interpolate(value, 0, maxSample_, decode_[2 * j], decode_[2 * j + 1]);
    }
  }

 private:
  static void CheckBits(int bits) {
    for (int ok : {1, 2, 4, 8, 12, 16, 24, 32})
      if (bits == ok) return;
    ASRaise(kPDErrBadFile, "sampled function: bad BitsPerSample");
  }

  void Unpack(const std::string& bytes, int bits, uint64_t count) {
    if (uint64_t(bytes.size()) * 8 < count * uint64_t(bits)) ASRaise(kPDErrBadFile, "sampled function: data too short");
    samples_.resize(count);
    uint64_t bit = 0;
    for (uint64_t k = 0; k < count; ++k, bit += uint64_t(bits)) {
      uint64_t v = 0;
      if (bits % 8 == 0) {
        for (int b = 0; b < bits / 8; ++b) v = (v << 8) | uint8_t(bytes[bit / 8 + uint64_t(b)]);
        samples_[k] = uint32_t(v);
        continue;
      }
      for (int b = 0; b < bits; ++b) {
        uint64_t at = bit + uint64_t(b);
        v = (v << 1) | ((uint8_t(bytes[at / 8]) >> (7 - at % 8)) & 1);
      }
      samples_[k] = uint32_t(v);
    }
  }

  std::vector<int> size_;
  std::vector<double> encode_;
  std::vector<double> decode_;
  std::vector<uint32_t> samples_;  // exact for every sample size, half a table of doubles
  double maxSample_ = 255;
};

}  // namespace

PdfFunctionPtr MakeSampledFunction(const SampledFunctionSpec& spec) { return std::make_shared<SampledFunction>(spec); }
