// A fresh offscreen llvmpipe context for each test, 800 x 600, made current.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/offscreen.h"

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(createOffscreenContext(800, 600, error)) << error;
    }
    void TearDown() override { destroyOffscreenContext(); }
};
