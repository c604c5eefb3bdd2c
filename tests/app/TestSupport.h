#pragma once

// The app tests use the shared test helpers.

#include "support/TestSupport.h"
