#pragma once
// A seeded random walk of user actions over a subject (a form and its tables), with invariants checked after
// every step. Each action has a name and a weight and says what it did; a step whose invariants fail ends the
// walk with a test failure that prints the seed and every step taken, so the walk can be replayed
// (PLOM_WALK_SEED) and cut down. PLOM_WALK_STEPS sets the number of steps; PLOM_WALK_TRACE prints each step
// as it goes.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

class RandomWalk {
public:
    using Rng = std::mt19937_64;
    // An action: does one step with the generator's numbers and returns what it did, in words.
    using Action = std::function<std::string(Rng& rng)>;
    // An invariant: every fault found, in words (none: holds).
    using Invariant = std::function<std::vector<std::string>()>;

    // The seed and the step count are the environment's when it names them. `steps` is the normal build's;
    // the sanitizer's build, some five times slower, takes a fifth.
    RandomWalk(std::uint64_t seed, int steps);

    void Add(const std::string& name, int weight, Action action);
    void Check(Invariant invariant) { invariants_.push_back(std::move(invariant)); }

    // Runs the steps; false (after a test failure with the seed and the steps) at the first broken invariant.
    bool Run();
    // Checks the invariants now, as after a step; the label names the check in a failure.
    bool Holds(const std::string& label);
    // A fault an action found itself (the form would not close): reported with the step's invariants.
    void Fault(const std::string& fault) { faults_.push_back(fault); }

    std::uint64_t Seed() const { return seed_; }
    int Steps() const { return steps_; }
    Rng& Generator() { return rng_; }
    // A number in [0, n).
    int Below(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    // One of the choices.
    template <class T> const T& Pick(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(Below(static_cast<int>(choices.size())))];
    }

private:
    struct Entry {
        std::string Name;
        int Weight;
        Action Do;
    };
    std::uint64_t seed_;
    int steps_;
    Rng rng_;
    std::vector<Entry> actions_;
    std::vector<Invariant> invariants_;
    std::vector<std::string> log_;
    std::vector<std::string> faults_;
};

} // namespace testsupport
