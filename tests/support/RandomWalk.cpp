/*
 * Holds a seeded walk: the seed and step count may come from the environment. Run picks actions by
 * weight, logs each one with what it reported, and checks after every step. Holds gathers the
 * faults actions reported through Fault and the faults of every invariant, then fails the test
 * with the seed and the whole step log so that exact walk can be replayed.
 */
#include "tests/support/RandomWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace testsupport {

namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    // An unset or empty variable gives the fallback; text that is not a number parses as 0.
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

constexpr int ForThisBuild(int steps) {
#ifdef __SANITIZE_ADDRESS__
    // For example, 500 steps become 100, and 3 steps become 1, never 0.
    return std::max(1, steps / 5);
#else
    return steps;
#endif
}

} // namespace

RandomWalk::RandomWalk(std::uint64_t seed, int steps)
    : seed_(FromEnvironment("PLOM_WALK_SEED", seed)),
      steps_(static_cast<int>(
          FromEnvironment("PLOM_WALK_STEPS", static_cast<std::uint64_t>(ForThisBuild(steps))))),
      rng_(seed_) {}

void RandomWalk::Add(const std::string& name, int weight, Action action) {
    actions_.push_back({name, weight, std::move(action)});
}

bool RandomWalk::Holds(const std::string& label) {
    // Faults reported by actions come first and are cleared, so the next check starts empty.
    std::vector<std::string> faults = std::move(faults_);
    faults_.clear();
    for (const Invariant& invariant : invariants_)
        for (std::string& f : invariant())
            faults.push_back(std::move(f));
    if (faults.empty()) return true;
    std::ostringstream s;
    s << "the walk with seed " << seed_ << " broke after " << label << ":\n";
    for (const std::string& f : faults)
        s << "  " << f << '\n';
    // The log holds exactly the steps taken so far, so this count with the same seed replays the
    // walk up to the failing step.
    s << "steps (PLOM_WALK_SEED=" << seed_ << " PLOM_WALK_STEPS=" << log_.size() << " replays them):\n";
    for (std::size_t i = 0; i < log_.size(); ++i)
        s << "  " << i + 1 << ". " << log_[i] << '\n';
    ADD_FAILURE() << s.str();
    return false;
}

bool RandomWalk::Run() {
    int total = 0;
    for (const Entry& a : actions_)
        total += a.Weight;
    const bool trace = std::getenv("PLOM_WALK_TRACE") != nullptr;
    std::map<std::string, double> spent;
    for (int step = 0; step < steps_; ++step) {
        // Weighted pick: with weights 3 and 1, total 4, picks 0 to 2 choose the first action and 3
        // the second. At least one action with a positive weight is needed.
        int pick = Below(total);
        const Entry* chosen = &actions_.front();
        for (const Entry& a : actions_) {
            if (pick < a.Weight) {
                chosen = &a;
                break;
            }
            pick -= a.Weight;
        }
        log_.push_back(chosen->Name);
        if (trace) std::fprintf(stderr, "%d. %s ...\n", step + 1, chosen->Name.c_str());
        const auto start = std::chrono::steady_clock::now();
        try {
            // An exception becomes a fault of this step, reported together with the invariants.
            log_.back() += ": " + chosen->Do(rng_);
            if (trace) std::fprintf(stderr, "   %s\n", log_.back().c_str());
        } catch (const std::exception& e) {
            Fault(std::string("the step raised: ") + e.what());
        }
        const auto acted = std::chrono::steady_clock::now();
        // After a fatal gtest failure, Holds is skipped and the walk stops without its own report.
        const bool holds = !::testing::Test::HasFatalFailure() && Holds("step " + std::to_string(step + 1));
        if (trace) {
            spent[chosen->Name] += std::chrono::duration<double>(acted - start).count();
            spent["(invariants)"] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - acted).count();
        }
        if (!holds) return false;
    }
    if (trace)
        for (const auto& [name, seconds] : spent)
            std::fprintf(stderr, "%-20s %8.2f s\n", name.c_str(), seconds);
    return true;
}

} // namespace testsupport
