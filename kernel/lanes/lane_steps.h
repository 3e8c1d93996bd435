// The vector steps of LaneCosts, written once over a vector type S and
// compiled by each path's file (lane_path_*.cpp) inside its target region
// (kernel/target_region.h), so that every path gets its own copy:
// everything here sits in an unnamed namespace, and the headers it needs
// are included by that file before the region.  S provides T (W
// doubles), Load, Store, Set1, Zero, Add, Sub, Mul, Div, ZeroNaN (a NaN
// lane becomes +0.0) and Transpose (W vectors in place: lane c of vector r
// becomes lane r of vector c).
//
// V vectors of lanes lie side by side (stride V * W); every lane performs,
// operation for operation, the scalar cost's sequence (conv_model_cost.cpp,
// conv_curves.cpp, frames.cpp): the vectors only hold independent lanes.
#ifndef CURVETOOLS_KERNEL_LANES_LANE_STEPS_H
#define CURVETOOLS_KERNEL_LANES_LANE_STEPS_H

namespace curvetools {
namespace {

// The lanes' running non-finite mark: v - v is +0.0 for a finite v and a
// NaN otherwise.
template <class S>
inline typename S::T MarkNonFinite(typename S::T mark, typename S::T v) {
  return S::Add(mark, S::Sub(v, v));
}

// curve = p2 * b + p0 * c, stored at sample i, and its mark.
template <class S, int V>
inline void StoreSample(double *row, double bi, const typename S::T p0[V],
                        const typename S::T p2[V], const typename S::T c[V],
                        typename S::T mark[V]) {
  const typename S::T vb = S::Set1(bi);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    const typename S::T sample = S::Add(S::Mul(p2[v], vb), S::Mul(p0[v], c[v]));
    S::Store(row + v * S::W, sample);
    mark[v] = MarkNonFinite<S>(mark[v], sample);
  }
}

template <class S, int V>
inline void Zeros(typename S::T out[V]) {
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) out[v] = S::Zero();
}

template <class S, int V>
inline void LoadRow(const double *row, typename S::T out[V]) {
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) out[v] = S::Load(row + v * S::W);
}

template <class S, int V>
inline void StoreMarks(const LaneWork &w, const typename S::T mark[V]) {
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v)
    S::Store(w.fallback + v * S::W, MarkNonFinite<S>(S::Load(w.fallback + v * S::W), mark[v]));
}

// ConvolveExponential: s = first * b[0], s = ratio * s + first * b[i],
// out = s * h; then the model's scaling.  Here and in DirectCurves only the
// samples that the means read (plan->reach); a sample depends on none after it.
template <class S, int V>
void RecursiveCurves(const LanePlan *plan, const LaneWork &w) {
  typedef typename S::T T;
  const ConvModel &model = plan->model;
  const int32_t n = plan->reach, stride = w.stride;
  const double *b = model.inputSamples;
  double *curve = w.curve;
  const T vh = S::Set1(model.sampleTimes[1] - model.sampleTimes[0]);
  T first[V], ratio[V], p0[V], p2[V], s[V], out[V], mark[V];
  LoadRow<S, V>(w.first, first);
  LoadRow<S, V>(w.ratio, ratio);
  LoadRow<S, V>(w.p0, p0);
  LoadRow<S, V>(w.p2, p2);
  const T b0 = S::Set1(b[0]);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    mark[v] = S::Zero();
    s[v] = S::Mul(first[v], b0);
    out[v] = S::Mul(s[v], vh);
  }
  StoreSample<S, V>(curve, b[0], p0, p2, out, mark);
  for (int32_t i = 1; i < n; ++i) {
    const T bi = S::Set1(b[i]);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      s[v] = S::Add(S::Mul(ratio[v], s[v]), S::Mul(first[v], bi));
      out[v] = S::Mul(s[v], vh);
    }
    StoreSample<S, V>(curve + int64_t{i} * stride, b[i], p0, p2, out, mark);
  }
  StoreMarks<S, V>(w, mark);
}

// Outputs m0 .. m0 + B - 1 of Convolve: out[m] = 0, then + (b[j] * y[m-j]) * h
// for j = 0 .. m ascending, the outputs in registers.
template <class S, int V, int B>
inline void ConvolveBlock(const LaneWork &w, const double b[], typename S::T vh, int32_t m0,
                          typename S::T mark[V]) {
  typedef typename S::T T;
  const int32_t stride = w.stride;
  T acc[B][V];
#pragma GCC unroll 8
  for (int r = 0; r < B; ++r) Zeros<S, V>(acc[r]);
  for (int32_t j = 0; j <= m0; ++j) {
    const T bj = S::Set1(b[j]);
    const double *y = w.kernel + int64_t{m0 - j} * stride;
#pragma GCC unroll 8
    for (int r = 0; r < B; ++r)
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v)
        acc[r][v] = S::Add(acc[r][v], S::Mul(S::Mul(bj, S::Load(y + r * stride + v * S::W)), vh));
  }
  // Rows past m0 reach only the outputs at or after them.
#pragma GCC unroll 8
  for (int q = 1; q < B; ++q) {
    const T bj = S::Set1(b[m0 + q]);
#pragma GCC unroll 8
    for (int r = q; r < B; ++r)
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v)
        acc[r][v] =
            S::Add(acc[r][v],
                   S::Mul(S::Mul(bj, S::Load(w.kernel + int64_t{r - q} * stride + v * S::W)), vh));
  }
  T p0[V], p2[V];
  LoadRow<S, V>(w.p0, p0);
  LoadRow<S, V>(w.p2, p2);
#pragma GCC unroll 8
  for (int r = 0; r < B; ++r)
    StoreSample<S, V>(w.curve + int64_t{m0 + r} * stride, b[m0 + r], p0, p2, acc[r], mark);
}

// ExpKernel per lane (exp(-p1 * t[k]) through the exponential's vector
// path), then Convolve and the model's scaling.
template <class S, int V, int B>
void DirectCurves(const LanePlan *plan, const LaneWork &w, ExpPath expPath) {
  typedef typename S::T T;
  const ConvModel &model = plan->model;
  const int32_t n = plan->reach;
  const double *t = model.sampleTimes, *b = model.inputSamples;
  const int32_t stride = w.stride;
  for (int32_t k = 0; k < n; ++k) {
    const T tk = S::Set1(t[k]);
    double *row = w.kernel + int64_t{k} * stride;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) S::Store(row + v * S::W, S::Mul(S::Load(w.rate + v * S::W), tk));
  }
  // FixedExp(1 * a) is FixedExp(a); rows at a time, so that a count fits.
  const int32_t rows = (1 << 24) / stride;
  for (int32_t k = 0; k < n; k += rows) {
    const int32_t count = (n - k < rows ? n - k : rows) * stride;
    double *row = w.kernel + int64_t{k} * stride;
    ExpKernelOnPath(expPath, count, 1.0, row, row);
  }
  const T vh = S::Set1(t[1] - t[0]);
  T mark[V];
  Zeros<S, V>(mark);
  int32_t m0 = 0;
  for (; m0 + B <= n; m0 += B) ConvolveBlock<S, V, B>(w, b, vh, m0, mark);
  for (; m0 < n; ++m0) ConvolveBlock<S, V, 1>(w, b, vh, m0, mark);
  StoreMarks<S, V>(w, mark);
}

// The plan's frame means: slopes, end values, then each frame's sum in
// IntOneFrame's order and its quotient, a NaN taken as 0 as the cost does.
template <class S, int V>
void PlannedMeans(const LanePlan *plan, const LaneWork &w) {
  typedef typename S::T T;
  const int32_t stride = w.stride;
  const double *steps = LanePlanSteps(plan);
  auto y = [&w, stride](int32_t k, int v) {
    return S::Load(w.curve + int64_t{k} * stride + v * S::W);
  };
  for (int32_t s = 0; s < plan->segments; ++s) {
    LaneSegment segment;
    LanePlanSegment(plan, s, &segment);
    const T step = S::Set1(segment.step);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
      S::Store(w.slopes + int64_t{s} * stride + v * S::W,
               S::Div(S::Sub(y(segment.right, v), y(segment.right - 1, v)), step));
  }
  T mark[V];
  Zeros<S, V>(mark);
  for (int32_t e = 0; e < plan->ends; ++e) {
    LaneEnd end;
    LanePlanEnd(plan, e, &end);
    const T offset = S::Set1(end.offset);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      const T slope = S::Load(w.slopes + int64_t{end.segment} * stride + v * S::W);
      const T value = S::Add(S::Mul(slope, offset), y(end.below, v));
      S::Store(w.ends + int64_t{e} * stride + v * S::W, value);
      mark[v] = MarkNonFinite<S>(mark[v], value);
    }
  }
  StoreMarks<S, V>(w, mark);

  const T half = S::Set1(0.5);
  auto endValue = [&w, stride](int32_t e, int v) {
    return S::Load(w.ends + int64_t{e} * stride + v * S::W);
  };
  for (int32_t u = 0; u < plan->frames; ++u) {
    LaneFrame f;
    LanePlanFrame(plan, u, &f);
    T area[V];
    Zeros<S, V>(area);
    if (f.kind == LaneFrameInner) {
      if (f.hasLead) {
        const T step = S::Set1(f.leadStep);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
          area[v] = S::Add(
              area[v], S::Mul(S::Mul(step, S::Add(endValue(f.startEnd, v), y(f.first, v))), half));
      }
      for (int32_t k = f.first; k < f.last; ++k) {
        const T step = S::Set1(steps[k]);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
          area[v] = S::Add(area[v], S::Mul(S::Mul(step, S::Add(y(k, v), y(k + 1, v))), half));
      }
      if (f.hasTail) {
        const T step = S::Set1(f.tailStep);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
          area[v] = S::Add(
              area[v], S::Mul(S::Mul(step, S::Add(y(f.last, v), endValue(f.stopEnd, v))), half));
      }
    } else if (f.kind == LaneFramePair && f.hasLead) {
      const T step = S::Set1(f.leadStep);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v)
        area[v] = S::Add(
            area[v],
            S::Mul(S::Mul(step, S::Add(endValue(f.startEnd, v), endValue(f.stopEnd, v))), half));
    }
    double *row = w.means + int64_t{u} * stride;
    if (f.kind == LaneFrameMissing) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) S::Store(row + v * S::W, S::Zero());
    } else {
      const T width = S::Set1(f.width);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) S::Store(row + v * S::W, S::ZeroNaN(S::Div(area[v], width)));
    }
  }
}

// Every lane's measured values side by side, W lanes by W values at a
// time through S::Transpose (moves only); 0 for a lane without values.
// Those of weight 0 are copied too, never used.
template <class S, int V>
void MeasuredRows(const LanePlan *plan, int32_t lanes, double *const points[],
                  const double *const measured[], const LaneWork &w) {
  typedef typename S::T T;
  const int32_t count = plan->model.measuredCount, stride = w.stride;
  for (int32_t g = 0; g < V * S::W; g += S::W) {
    const double *values[S::W];
    for (int r = 0; r < S::W; ++r) {
      const int32_t l = g + r;
      values[r] = l < lanes && points[l] != nullptr ? measured[l] : nullptr;
    }
    int32_t m0 = 0;
    for (; m0 + S::W <= count; m0 += S::W) {
      T block[S::W];
      for (int r = 0; r < S::W; ++r)
        block[r] = values[r] != nullptr ? S::Load(values[r] + m0) : S::Zero();
      S::Transpose(block);
      for (int c = 0; c < S::W; ++c) S::Store(w.measured + int64_t{m0 + c} * stride + g, block[c]);
    }
    for (; m0 < count; ++m0)
      for (int r = 0; r < S::W; ++r)
        w.measured[int64_t{m0} * stride + g + r] = values[r] != nullptr ? values[r][m0] : 0.0;
  }
}

// sum = 0, then sum + w * (d * d) over the frames in measured order.
template <class S, int V>
void CostSums(const LanePlan *plan, const LaneWork &w) {
  typedef typename S::T T;
  const int32_t stride = w.stride;
  T sum[V];
  Zeros<S, V>(sum);
  for (int32_t u = 0; u < plan->frames; ++u) {
    LaneFrame f;
    LanePlanFrame(plan, u, &f);
    const T weight = S::Set1(f.weight);
    const double *mean = w.means + int64_t{u} * stride,
                 *measured = w.measured + int64_t{f.measured} * stride;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      const T d = S::Sub(S::Load(mean + v * S::W), S::Load(measured + v * S::W));
      sum[v] = S::Add(sum[v], S::Mul(weight, S::Mul(d, d)));
    }
  }
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) S::Store(w.sums + v * S::W, sum[v]);
}

template <class S, int V, int B>
void LaneCostsWith(const LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[],
                   ExpPath expPath) {
  LaneWork w;
  LaneWorkBegin(plan, lanes, V * S::W, points, expPath, scratch, &w);
  MeasuredRows<S, V>(plan, lanes, points, measured, w);
  if (plan->frames > 0) {
    if (plan->options.convolution == ConvConvolutionRecursive)
      RecursiveCurves<S, V>(plan, w);
    else
      DirectCurves<S, V, B>(plan, w, expPath);
    if (!plan->meansByScalar) PlannedMeans<S, V>(plan, w);
    LaneWorkFallback(plan, lanes, points, &w);
  }
  CostSums<S, V>(plan, w);
  LaneWorkFinish(lanes, points, &w, costs);
}

// LaneCosts on S with as few vectors as the lanes fill, up to four; B
// outputs of the direct convolution at a time.
template <class S, int B>
void LaneCostsOn(const LanePlan *plan, int32_t lanes, double *const points[],
                 const double *const measured[], double scratch[], double costs[],
                 ExpPath expPath) {
  switch ((lanes + S::W - 1) / S::W) {
    case 1:
      LaneCostsWith<S, 1, B>(plan, lanes, points, measured, scratch, costs, expPath);
      return;
    case 2:
      LaneCostsWith<S, 2, B>(plan, lanes, points, measured, scratch, costs, expPath);
      return;
    case 3:
      LaneCostsWith<S, 3, B>(plan, lanes, points, measured, scratch, costs, expPath);
      return;
    default:
      LaneCostsWith<S, 4, B>(plan, lanes, points, measured, scratch, costs, expPath);
      return;
  }
}

}  // namespace
}  // namespace curvetools

#endif
