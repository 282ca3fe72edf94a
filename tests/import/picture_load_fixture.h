#pragma once

// A test fixture that writes picture bytes into a scratch folder and imports them
// through the C export, into a fresh document of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "core/engine_document.h"
#include "core/engine_object.h"
#include "zipict32.h"

class PictureLoadFixture : public testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override {
        ASSERT_TRUE(m_folder.valid());
        m_document = engine::createDocument();
    }

    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_folder.str(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Imports through the C export; returns the new object (null on failure) and, when
    // asked, the key colour the import reports.
    const engine::EngineObject* load(const std::string& name, const Bytes& bytes,
                                     int* keyColour = nullptr) {
        std::int32_t key = -2;
        const int index = EfxLoadPicture(m_document.get(), write(name, bytes).c_str(), &key);
        if (keyColour) {
            *keyColour = key;
        }
        return index < 0 ? nullptr : m_document->objects[std::size_t(index)].get();
    }

    test_support::TempFolder m_folder{"zipict-test"};
    std::unique_ptr<engine::EngineDocument> m_document;
};
