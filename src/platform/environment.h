#pragma once
// The value of an environment variable by name, empty when it is not set.

#include <string>
#include <string_view>

std::string GetEnvironment(std::string_view name);
