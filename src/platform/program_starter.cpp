#include "platform/program_starter.h"
