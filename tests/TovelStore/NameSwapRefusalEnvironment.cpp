// Started with --without-name-swap, every test of this executable runs as on a file system that
// can't swap two names in one step (some network and user-space ones), so that the saves' road
// there is exercised on this machine's, which can.
#include "TovelCore/Vault/FileAccess.h"

#include <QCoreApplication>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace {

class NameSwapRefusalEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::arguments().contains(QStringLiteral("--without-name-swap")))
            m_refusal.emplace(EINVAL);
    }
    void TearDown() override { m_refusal.reset(); }

private:
    std::optional<FileAccess::NameSwapRefusal> m_refusal;
};

[[maybe_unused]] const auto *const registered = ::testing::AddGlobalTestEnvironment(new NameSwapRefusalEnvironment);

} // namespace
