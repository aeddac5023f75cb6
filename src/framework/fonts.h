// The fonts the resource tables name are Windows fonts that are not installed here; the IPA
// fonts, which share their metrics, stand in for them.
#pragma once

void InstallFontSubstitutions();
