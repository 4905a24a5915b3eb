#pragma once

// File-local code is written as
//
//     namespace { namespace KESTRUM_UNITY_ID {
//     ...
//     } } // namespace KESTRUM_UNITY_ID
//
// and used from outside that block as KESTRUM_UNITY_ID::name. A unity build compiles a batch
// of sources as one and defines KESTRUM_UNITY_ID to a different name for each of them, so two
// sources of one batch may each have their own `editing`. A source compiled alone gets
// this fixed name, so name lookup works the same in both builds: a file-local name used
// unqualified outside its block fails to compile in either.
#ifndef KESTRUM_UNITY_ID
#define KESTRUM_UNITY_ID file_local
#endif
