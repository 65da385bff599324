C     The heater: the user model of a block with a material inlet, a heat
C     inlet and one outlet. Its variables are declared by HEATCF, the
C     configuration function that `vartab new` writes from heater.csv:
C       NSEG, NCALL                 Integer scalars (NCALL: Both)
C       FEED_T, FEED_P, FEED_F      Real scalars, inputs
C       Z, CP                       Real arrays over the components
C       DUTY                        Real array over the heat inlets
C       TSEG                        Real array of NSEG elements, output
C       PRODUCT                     Struct: TOUT, POUT, X(components),
C                                   PHASE (Char), outputs
C
C     HTRREG registers the configuration, taking the initial values from
C     the block's own integer and real arrays; HTRRUN is the calculation,
C     which reads its inputs and writes its outputs by name.
      SUBROUTINE HTRREG(IBLOCK, ITABLE)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, ITABLE, IADDR, INEW, IVER, NI, NR, I, MAXV
      PARAMETER (MAXV = 100)
      INTEGER IVALS(MAXV)
      DOUBLE PRECISION RVALS(MAXV)
      INTEGER HEATCF
      EXTERNAL HEATCF
      ITABLE = 0
      CALL USRUTL_NUMINTS(NI)
      CALL USRUTL_NUMREALS(NR)
      IF (NI .GT. MAXV .OR. NR .GT. MAXV) RETURN
      DO 10 I = 1, MAXV
        IVALS(I) = 99999999
        RVALS(I) = 0.0D0
   10 CONTINUE
      DO 20 I = 1, NI
        CALL USRUTL_GETINT(I, IVALS(I))
   20 CONTINUE
      DO 30 I = 1, NR
        CALL USRUTL_GETREAL(I, RVALS(I))
   30 CONTINUE
C     Version 1: the version that heater.csv is generated with.
      INEW = 0
      IVER = 1
      IADDR = LOC(HEATCF)
      ITABLE = USRUTL_SETCONFIG(INEW, IBLOCK, IADDR, IVER, IVALS,
     &                          RVALS)
      END

      SUBROUTINE HTRRUN(IBLOCK)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, IRC, K, NC, NQ, NSEG, NCALL, IONE, ICOMP, IHEAT
      DOUBLE PRECISION T, P, F, Z(10), CP, CPMIX, Q, DQ, TOUT, POUT, X
      IONE = 1
      ICOMP = -2
      IHEAT = -15
      NC = MIN(USRUTL_SYMSIZ(IBLOCK, ICOMP), 10)
      NQ = USRUTL_SYMSIZ(IBLOCK, IHEAT)
      IRC = USRUTL_GET_INT_PARAM('NSEG', IONE, NSEG)
      IRC = USRUTL_GET_INT_PARAM('NCALL', IONE, NCALL)
      IRC = USRUTL_GET_REAL_PARAM('FEED_T', IONE, T)
      IRC = USRUTL_GET_REAL_PARAM('FEED_P', IONE, P)
      IRC = USRUTL_GET_REAL_PARAM('FEED_F', IONE, F)
      PRINT '(A,I0,A,I0)', '  read  NSEG = ', NSEG, ', NCALL = ', NCALL
      PRINT '(A,F6.2,A,F4.2,A,F5.3)', '  read  FEED_T = ', T,
     &  ', FEED_P = ', P, ', FEED_F = ', F
      CPMIX = 0.0D0
      DO 10 K = 1, NC
        IRC = USRUTL_GET_REAL_PARAM('Z', K, Z(K))
        IRC = USRUTL_GET_REAL_PARAM('CP', K, CP)
        CPMIX = CPMIX + Z(K) * CP
        PRINT '(A,I0,A,F5.3,A,I0,A,F6.2)', '  read  Z element ', K,
     &    ' = ', Z(K), ', CP element ', K, ' = ', CP
   10 CONTINUE
      Q = 0.0D0
      DO 20 K = 1, NQ
        IRC = USRUTL_GET_REAL_PARAM('DUTY', K, DQ)
        Q = Q + DQ
        PRINT '(A,I0,A,F6.1)', '  read  DUTY element ', K, ' = ', DQ
   20 CONTINUE
C     The feed takes up the duty at the mixture's heat capacity; the
C     temperature rises evenly along the segments.
      TOUT = T + Q / (F * CPMIX)
      POUT = 0.98D0 * P
      DO 30 K = 1, NSEG
        X = T + (TOUT - T) * K / NSEG
        IRC = USRUTL_SET_REAL_PARAM('TSEG', K, X)
        PRINT '(A,I0,A,F6.2)', '  wrote TSEG element ', K, ' = ', X
   30 CONTINUE
      IRC = USRUTL_SET_REAL_PARAM('TOUT', IONE, TOUT)
      IRC = USRUTL_SET_REAL_PARAM('POUT', IONE, POUT)
      PRINT '(A,F6.2,A,F4.2)', '  wrote TOUT = ', TOUT, ', POUT = ',
     &  POUT
      DO 40 K = 1, NC
        IRC = USRUTL_SET_REAL_PARAM('X', K, Z(K))
        PRINT '(A,I0,A,F5.3)', '  wrote X element ', K, ' = ', Z(K)
   40 CONTINUE
      IF (TOUT .GT. 373.15D0) THEN
        IRC = USRUTL_SET_CHAR_PARAM('PHASE', IONE, 'VAPOUR')
        PRINT '(A)', '  wrote PHASE = VAPOUR'
      ELSE
        IRC = USRUTL_SET_CHAR_PARAM('PHASE', IONE, 'LIQUID')
        PRINT '(A)', '  wrote PHASE = LIQUID'
      END IF
      NCALL = NCALL + 1
      IRC = USRUTL_SET_INT_PARAM('NCALL', IONE, NCALL)
      PRINT '(A,I0)', '  wrote NCALL = ', NCALL
      FLUSH(6)
      END
