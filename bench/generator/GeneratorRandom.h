#pragma once

#include <QList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

// The seeded random source of the benchmark generators. Only the raw engine output is used: the
// standard distributions differ between libraries, and the generated files must be the same
// everywhere.
class GeneratorRandom {
public:
    explicit GeneratorRandom(std::uint64_t seed) : m_engine(seed) {}
    std::uint64_t next() { return m_engine(); }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double normal()
    {
        const double u1 = std::max(unit(), 1e-12);
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * unit());
    }
    template <typename T> const T &pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937_64 m_engine;
};
