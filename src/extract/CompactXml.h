#pragma once

// The extract tool reads sketches through the model's compact tree.

#include "model/xml/CompactXml.h"

namespace tq::extract
{

using tq::CompactDocument;
using tq::CompactTree;

}  // namespace tq::extract
