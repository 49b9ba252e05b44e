#include <atomic>
#include <thread>

#include "DrawingFixture.h"

namespace {

using DrawingThreads = DrawingTest;

// Every point set the model can hold: ordered, one point per position, both end points.
void expectWellFormed(const PointSet& set) {
    ASSERT_GE(set.size(), 2);
    ASSERT_LE(set.size(), 100);
    EXPECT_EQ(set.first()->x, 0);
    EXPECT_EQ(set.last()->x, 8192);
    std::int32_t previous = -1;
    for (const Point* p : set) {
        EXPECT_GT(p->x, previous);
        EXPECT_GE(p->y, -1.0f);
        EXPECT_LE(p->y, 1.0f);
        previous = p->x;
    }
}

// The host switches programs on its own thread while the user drags points and route handles:
// each drag step finds its point again under the edit lock, so a replaced set ends the drag
// instead of writing into a deleted point.
TEST_F(DrawingThreads, DragsMeetProgramSwitchesFromAnotherThread) {
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 40 && !done.load(); ++i) {
            model->switchProgram(i % 3);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 20; ++round) {
        std::vector<CPoint> moves;
        moves.reserve(30);
        for (int m = 0; m < 30; ++m) moves.push_back(area(100 + 10 * m % 400, 20 + 5 * m % 150));
        drag(kLButton, area(120 + round * 7, 60), moves);
        drag(kRButton, area(300 + round * 5, 120));
        drag(kLButton, box(round % 4, 18, 100), {box(round % 4, 18, 40), box(round % 4, 18, 80)});
        gui->idle();
    }
    done.store(true);
    host.join();
    for (int t = 0; t < 4; ++t) expectWellFormed(model->points(t));
}

}  // namespace
