#pragma once

#include "engine/story/Story.h"
