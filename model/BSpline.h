// Weights of the uniform cubic B-spline at u in 0..1, shared by the wavetable renderer and the
// modulation response tables: b0..b3 weigh four consecutive control points.
#pragma once

struct BSplineWeights {
    double b0, b1, b2, b3;

    // The weighted sum of four consecutive values, in this order.
    template <typename T>
    double apply(const T* v) const noexcept {
        return b0 * v[0] + b1 * v[1] + b2 * v[2] + b3 * v[3];
    }
};

inline BSplineWeights bsplineWeights(double u) noexcept {
    const double u2 = u * u;
    const double u3 = u2 * u;
    return {(1.0 - 3.0 * u + 3.0 * u2 - u3) / 6.0, (3.0 * u3 - 6.0 * u2 + 4.0) / 6.0,
            (-3.0 * u3 + 3.0 * u2 + 3.0 * u + 1.0) / 6.0, u3 / 6.0};
}
