/*
 * Pins down what the in-memory input stream returns from reads, seeks and closes, and what the
 * allocation tracker reports with nothing outstanding.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/MemoryTracker.h"

namespace {

TEST(MemoryInputStream, ReadsSeeksAndCloses)
{
    engine::Ref<engine::MemoryInputStream> stream = new engine::MemoryInputStream("abcdef", 6);
    char buffer[4];
    EXPECT_EQ(stream->read(buffer, 4), 4);
    EXPECT_EQ(stream->tell(), 4);
    EXPECT_EQ(stream->read(buffer, 4), 2);
    EXPECT_EQ(stream->read(buffer, 4), 0);
    EXPECT_FALSE(stream->seek(-1, 0));
    // Origin 2 counts from the end, so -2 lands on 6 - 2 = 4, the byte 'e'.
    EXPECT_TRUE(stream->seek(-2, 2));
    EXPECT_EQ(stream->read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'e');
    // Past the end is a legal position, unlike one before the start; the read there gives 0.
    EXPECT_TRUE(stream->seek(10, 0));
    EXPECT_EQ(stream->read(buffer, 1), 0);
    EXPECT_TRUE(stream->close());
    EXPECT_FALSE(stream->close());
    // Rewinding does not reopen a closed stream.
    stream->seek(0, 0);
    EXPECT_EQ(stream->read(buffer, 1), 0);
}

TEST(MemoryTracker, ReportsNothingOutstanding)
{
    EXPECT_TRUE(engine::MemoryTracker::isAlive());
    EXPECT_STREQ(engine::MemoryTracker::setAllocationSite("Sound.cpp", 12), "Sound.cpp");
    EXPECT_STREQ(engine::MemoryTracker::pendingFile(), "Sound.cpp");
    EXPECT_EQ(engine::MemoryTracker::pendingLine(), 12);
    engine::MemoryTracker tracker;
    EXPECT_EQ(tracker.outstanding(), 0);
    EXPECT_EQ(tracker.report(), "0 memory allocations outstanding.\n");
}

} // namespace
