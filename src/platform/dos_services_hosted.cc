#include "platform/dos_services.h"

namespace quorveln {

// Linux and Windows answer both questions from their table of questions.

FileIdentity IdentifyFile(const char* name) { return NativeForesight().identify(name); }

uint16_t ForeseeCreate(const char* name) { return NativeForesight().create(name); }

}  // namespace quorveln
