// The pools a run hands its pictures to: every job runs, in order on one
// thread, however small the queue; the first failure stops the rest and is
// thrown once; what a job holds is let go before finish() returns.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "background.h"

namespace gaugebench {
namespace {

TEST(Background, EveryJobRunsOnceBeforeFinishReturnsAndOneThreadKeepsTheirOrder) {
    struct Case {
        std::size_t threads, max_queued;
    };
    for (const Case c : {Case{1, 1}, Case{1, 3}, Case{4, 1}, Case{8, 16}, Case{15, 64}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.max_queued) + " queued");
        Background pool(c.threads, c.max_queued);
        constexpr int jobs = 500;
        std::vector<std::atomic<int>> ran(jobs);
        std::mutex order_lock;
        std::vector<int> order;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < jobs; ++i)
                pool.post([&, i] {
                    ++ran[i];
                    const std::lock_guard<std::mutex> hold(order_lock);
                    order.push_back(i);
                });
            pool.finish();
            for (int i = 0; i < jobs; ++i) ASSERT_EQ(ran[i].load(), round + 1) << "job " << i;
        }
        if (c.threads == 1) {
            for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(i % jobs));
        }
    }
}

TEST(Background, TheFirstFailureIsThrownOnceAndNothingQueuedAfterItRuns) {
    Background pool(1, 4);
    std::atomic<bool> later_ran{false};
    int thrown = 0;
    try {
        pool.post([] { throw std::runtime_error("the first"); });
        for (int i = 0; i < 100; ++i) pool.post([&] { later_ran = true; });
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the first");
        ++thrown;
    }
    try {
        pool.finish();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the first");
        ++thrown;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_FALSE(later_ran);
    // The pool works again once its failure was seen.
    std::atomic<int> after{0};
    for (int i = 0; i < 10; ++i) pool.post([&] { ++after; });
    pool.finish();
    EXPECT_EQ(after.load(), 10);
}

TEST(Background, WhatAJobHoldsIsLetGoBeforeFinishReturns) {
    Background pool(4, 8);
    for (int round = 0; round < 200; ++round) {
        auto held = std::make_shared<int>(round);
        for (int i = 0; i < 8; ++i) pool.post([held] { (void)*held; });
        pool.finish();
        ASSERT_EQ(held.use_count(), 1) << "round " << round;
    }
}

}  // namespace
}  // namespace gaugebench
