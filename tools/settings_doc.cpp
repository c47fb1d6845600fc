// kovcall-settings-doc: prints docs/settings.md, the reference of every settings key, from the
// key table the display and the settings dialog use.
#include "config/settings.h"

#include <cstdio>

int main() {
    const QByteArray text = config::SettingsReference().toUtf8();
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) ? 0
                                                                                                : 1;
}
