#pragma once

#include "widgets/module.h"

namespace kordel {

namespace names::transfer {
inline constexpr Name Import{"N12"};    // "Импорт"
inline constexpr Name Structure{"N16"}; // "Структура БД"
} // namespace names::transfer

namespace transfer {
class ImportCommand;
}

// The legacy import: "Импорт" and "Структура БД" in the journal's menu bar,
// shown only when the administrator asks for them at start
// (KORDEL_MAINTENANCE=1); "Структура БД" has no effect.
class TransferModule : public Module
{
public:
    void initialize(ModuleContext &context) override;

    transfer::ImportCommand *importCommand() const { return m_import; }

private:
    transfer::ImportCommand *m_import = nullptr;
};

} // namespace kordel
