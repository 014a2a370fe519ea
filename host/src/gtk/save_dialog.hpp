// The real save dialog: GTK's native file chooser (the desktop portal's dialog
// where one runs, GTK's own otherwise), modal over the window "main", asking
// before it replaces a file, and starting in the folder of the last save (the
// documents folder at first).
#pragma once

#include <memory>
#include <string>

#include "core/save_file.hpp"

namespace quillmere {

class NativeSaveDialog final : public SaveDialog {
public:
    /** Needs GTK initialised; `chosen` runs from the default main context once the user answered. */
    void choose(const SaveRequest& request, SaveChosen chosen) override;

private:
    std::shared_ptr<std::string> last_folder_ = std::make_shared<std::string>();
};

}  // namespace quillmere
