#pragma once

namespace platform {

// Maps the Windows Korean font names the settings use ("굴림", "굴림체", "돋움체", ...) to the
// Korean fonts installed here, so Korean text never renders as empty boxes. Call once after the
// application object exists.
void installKoreanFontSubstitutes();

} // namespace platform
