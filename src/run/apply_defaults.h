#pragma once
// Sets every run value to its default. The two host directories keep their values; the page
// title needs none, since it is set before each page.

void ApplyDefaults();
