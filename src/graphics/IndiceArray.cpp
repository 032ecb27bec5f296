/*
 * Makes the bank up front, so Clear resizes it without a null check.
 */
#include "graphics/IndiceArray.h"

IndiceArray::IndiceArray() : data(new Bank) {}

IndiceArray::~IndiceArray() = default;

void IndiceArray::Clear()
{
    data->Resize(0);
}
