! The configuration function of the named-access model, as a user
! writes it: NVARS rows of eight columns (four Hollerith name cells,
! type, dimension, depth, IO), and the version for IROW 0.
!   FEED    Real     scalar            input
!   NSTAGE  Integer  scalar            input
!   XCOMP   Real     over components   input
!   TSTAGE  Real     NSTAGE elements   output (dimension: row 1, 0-based)
!   RESULT  Struct   scalar            output
!     DUTY    Real     scalar          output
!     STATUS  Char     scalar          output
!     NITER   Integer  scalar          output
      INTEGER FUNCTION NAMCFG(NVARS, ICOL, IROW)
      IMPLICIT NONE
      INTEGER NVARS, ICOL, IROW
      INTEGER IVARIABLES(8, 8), IVRSN
      DATA IVRSN /20240501/
      DATA IVARIABLES /
     &  4HFEED, 4H    , 4H    , 4H    , 1, -1, 0, 1,
     &  4HNSTA, 4HGE  , 4H    , 4H    , 0, -1, 0, 1,
     &  4HXCOM, 4HP   , 4H    , 4H    , 1, -2, 0, 1,
     &  4HTSTA, 4HGE  , 4H    , 4H    , 1,  1, 0, 2,
     &  4HRESU, 4HLT  , 4H    , 4H    , 3, -1, 0, 2,
     &  4HDUTY, 4H    , 4H    , 4H    , 1, -1, 1, 2,
     &  4HSTAT, 4HUS  , 4H    , 4H    , 2, -1, 1, 2,
     &  4HNITE, 4HR   , 4H    , 4H    , 0, -1, 1, 2 /
      NVARS = 8
      IF (IROW .EQ. 0) THEN
        NAMCFG = IVRSN
      ELSE IF (IROW .GE. 1 .AND. IROW .LE. NVARS .AND.
     &         ICOL .GE. 1 .AND. ICOL .LE. 8) THEN
        NAMCFG = IVARIABLES(ICOL, IROW)
      ELSE
        NAMCFG = 0
      END IF
      END
