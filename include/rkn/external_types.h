// Types that belong to the host or to the external solver. The library only passes them on.
#pragma once

class ZELSoftwareConfiguration; // the host's configuration
class ZELIKRTAdvanced;          // the external solver's object for one model
class ZELIKRTEntity;            // an entity of the external solver
class ZELRawCollPV;             // a collection of pointers
enum SOLVER_alignment : int;
enum SOLVER_half_space : int;
enum RKN_curve_type : int;

// The failures of the methods that answer a `long`; 0 is success.
inline constexpr long ZEL_NOT_IMPLEMENTED = static_cast<long>(0x80004001);
inline constexpr long ZEL_FAILED = static_cast<long>(0x80004005);
