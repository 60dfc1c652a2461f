// Local RPC (rpcrt4 shapes): the client side of a call to a service of the
// machine over "ncalrpc".
//
// What the stand-in guarantees:
// - A string binding is "protseq:address[endpoint]" (the options and object
//   id are kept but not used); RpcStringFreeA and RpcBindingFree release what
//   the compose and bind calls allocated and null the caller's pointer.
// - RpcBindingFromStringBindingA accepts only "ncalrpc" with an endpoint
//   (RPC_S_PROTSEQ_NOT_SUPPORTED, RPC_S_INVALID_ENDPOINT_FORMAT otherwise); it
//   binds whether or not a server listens there.
// - RpcMgmtIsServerListening: RPC_S_OK when a service serves the endpoint
//   and listens, RPC_S_NOT_LISTENING when it is installed but not listening,
//   RPC_S_SERVER_UNAVAILABLE when nothing serves the endpoint.
// - RpcCallProcedure carries one call of a procedure of an interface (the
//   client stub's work): the argument block is handed to the server as one
//   counted byte array. RPC_S_SERVER_UNAVAILABLE when the server does not
//   listen, RPC_S_UNKNOWN_IF for another interface or version,
//   RPC_S_PROCNUM_OUT_OF_RANGE for a procedure it does not serve. The server
//   learns the calling process (its user and rights) from the call; a
//   binding whose RpcBindingSetAuthInfoA did not ask for Windows NT
//   authentication (or a thread of no process) calls anonymously.
#pragma once

#include "platform/win32/types.h"

typedef void* RPC_BINDING_HANDLE;
typedef long RPC_STATUS;

typedef struct _RPC_IF_ID {
  GUID Uuid;
  unsigned short VersMajor;
  unsigned short VersMinor;
} RPC_IF_ID;

#define RPC_S_OK 0L
#define RPC_S_INVALID_STRING_BINDING 1700L
#define RPC_S_WRONG_KIND_OF_BINDING 1701L
#define RPC_S_INVALID_BINDING 1702L
#define RPC_S_PROTSEQ_NOT_SUPPORTED 1703L
#define RPC_S_INVALID_ENDPOINT_FORMAT 1706L
#define RPC_S_NOT_LISTENING 1715L
#define RPC_S_UNKNOWN_IF 1717L
#define RPC_S_SERVER_UNAVAILABLE 1722L
#define RPC_S_PROCNUM_OUT_OF_RANGE 1745L

#define RPC_C_AUTHN_LEVEL_DEFAULT 0u
#define RPC_C_AUTHN_LEVEL_NONE 1u
#define RPC_C_AUTHN_LEVEL_CONNECT 2u
#define RPC_C_AUTHN_WINNT 10u
#define RPC_C_AUTHZ_NONE 0u

RPC_STATUS RpcStringBindingComposeA(const char* objUuid, const char* protSeq, const char* networkAddr,
                                    const char* endpoint, const char* options, char** stringBinding);
RPC_STATUS RpcStringFreeA(char** string);
RPC_STATUS RpcBindingFromStringBindingA(const char* stringBinding, RPC_BINDING_HANDLE* binding);
RPC_STATUS RpcBindingSetAuthInfoA(RPC_BINDING_HANDLE binding, const char* serverPrincipalName, unsigned long authnLevel,
                                  unsigned long authnSvc, void* authIdentity, unsigned long authzSvc);
RPC_STATUS RpcBindingFree(RPC_BINDING_HANDLE* binding);
RPC_STATUS RpcMgmtIsServerListening(RPC_BINDING_HANDLE binding);
RPC_STATUS RpcCallProcedure(RPC_BINDING_HANDLE binding, const RPC_IF_ID* interfaceId, unsigned procNum,
                            const void* arguments, unsigned long argumentSize);
