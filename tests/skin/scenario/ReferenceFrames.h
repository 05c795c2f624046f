#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Surface.h"

namespace parlex::test {

// Frames compared with reference PNGs kept in the repository. A reference
// is made by a person: run the scenario once with PARLEX_ACCEPT_REFS=1
// (`PARLEX_ACCEPT_REFS=1 ctest -R scenario`), look at the PNGs it wrote
// into the references folder, and commit them. Without that setting a
// missing reference fails, and is never quietly created.
class ReferenceFrames {
public:
    // `references`: where the PNGs are kept; `output`: where a mismatch
    // leaves the actual frame ("NAME.actual.png") and a difference image
    // ("NAME.diff.png": the frame greyed, differing pixels red).
    ReferenceFrames(std::filesystem::path references, std::filesystem::path output);

    // The folders of this build's scenario tests.
    static ReferenceFrames of_build();

    ::testing::AssertionResult matches(const platform::Surface& frame, const std::string& name) const;

    // Whether the environment asks to accept new references.
    static bool accepting();

private:
    std::filesystem::path m_references;
    std::filesystem::path m_output;
};

}  // namespace parlex::test
