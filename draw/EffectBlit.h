#pragma once

#include "draw/blit/BlitRecords.h"

class CSurfaceInfo;
struct BlitPosition;

// The per-operation dispatchers of the effect blit. Each locks the destination, then the
// source, selects the routine of the pair, runs it and unlocks both. 0 a routine ran (or the
// pair is skipped without drawing), 1 a lock failed, 2 the pair has no routine.
int DispatchCopy(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                 NoParam record);
int DispatchAdd(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                NoParam record);
int DispatchSub(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                NoParam record);
int DispatchAddRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                    RateParam record);
int DispatchSubRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                    RateParam record);
int DispatchAlphaBlend(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                       NoParam record);
int DispatchBlendRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                      RateParam record);
int DispatchBlendTwoRates(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                          TwoRatesParam record);
