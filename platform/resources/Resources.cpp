#include "platform/resources/Resources.h"

ResourceBytes findResource(const char*, int) noexcept { return {nullptr, 0}; }
